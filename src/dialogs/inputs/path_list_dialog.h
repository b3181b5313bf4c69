// A list of file paths with Add / Delete / Replace and an edit field for the
// selected entry: the geographic allocation, growth and population dialogs.
// The list's lines are always refilled from the dialog's model of entries;
// each dialog says where that model lives and adds its own rules.
#pragma once

#include <string>
#include <vector>

#include "dialogs/inputs/file_list_dialog.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace cv {

struct PathListConfig {
  PatternConfig pattern;
  const char* list;  // list control name
  const char* edit;  // edit field name
  // Add / Delete / Replace button names (these are the growth and
  // population dialogs' names).
  const char* add = "CmdAdd";
  const char* del = "CmdDel";
  const char* replace = "Replace";
  PickSettings add_pick;      // settings of Add's chooser (restore: when_exists)
  bool unique_paths = false;  // Add refuses a path already listed
  const char* replace_missing = " does not exist";  // Replace: suffix of the missing-file message
  bool marks_changed = false;                       // every list edit sets `changed`
  const char* frame = nullptr;                      // frame around the list; nullptr: none
  const char* frame_caption = nullptr;
  const char* edit_label = nullptr;  // caption control of the edit field; nullptr: none
  const char* edit_caption = nullptr;
};

class PathListDialog : public FileListDialog {
  Q_OBJECT

 protected:
  PathListDialog(Services& sv, FileChooser& chooser, const PathListConfig& config, QWidget* parent);

  // The dialog's model of entries, in list order.
  virtual size_t entry_count() const = 0;
  virtual std::string entry_path(size_t i) const = 0;
  virtual void append_entry(const std::string& path) = 0;
  virtual void remove_entry(size_t i) = 0;
  // Puts path in place of entry i.
  virtual void replace_entry(size_t i, const std::string& path) = 0;

  // Select: the edit field := the path of the list's current entry.
  virtual void select();
  // Replace of the list's current entry by the edit field's path, refusing a
  // missing file and a path already listed (without regard to case, the
  // current entry counting too); the same text changes nothing.
  virtual void replace();

  bool holds_ignoring_case(const std::string& path) const;
  void refill_list();

  // Where the dialog lays out further controls: rows below the Replace row,
  // in a grid of two columns (field, button).
  QGridLayout* extra_rows() const { return extra_; }
  QPushButton* replace_button() const { return replace_; }

  QListWidget* list_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QLabel* edit_label_ = nullptr;

 private:
  void add_pressed();
  void delete_pressed();
  void list_edited();

  const PathListConfig& config_;
  QGridLayout* extra_ = nullptr;
  QPushButton* replace_ = nullptr;
};

// A path list whose entries are the list's own lines (growth, population).
class LinesListDialog : public PathListDialog {
  Q_OBJECT

 protected:
  using PathListDialog::PathListDialog;

  size_t entry_count() const override { return lines_.size(); }
  std::string entry_path(size_t i) const override { return lines_.at(i); }
  void append_entry(const std::string& path) override { lines_.push_back(path); }
  void remove_entry(size_t i) override;
  void replace_entry(size_t i, const std::string& path) override;

  std::vector<std::string> lines_;
};

}  // namespace cv
