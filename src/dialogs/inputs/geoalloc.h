// Geographic allocation: the allocation file list (edited in the working list
// alloc_files_work, committed to alloc_files) and the allocation lookup table.
#pragma once

#include "dialogs/inputs/path_list_dialog.h"

class QLineEdit;

namespace cv {

class geoalloc : public PathListDialog {
  Q_OBJECT

 public:
  geoalloc(Services& sv, FileChooser& chooser, QWidget* parent = nullptr);

  // The working list was rebuilt while the dialog is open (the Region
  // dialog's OK): the list shows it anew, with no line current, so each
  // line is the entry it shows and Delete and Replace act on that entry.
  void working_list_rebuilt();

 protected:
  void load_from_state() override;
  bool tests_pass() override;
  void ok_pressed() override;
  void cancel_pressed() override;
  void commit() override;
  void discard() override;

  // The model is the working list in the scenario state.
  size_t entry_count() const override;
  std::string entry_path(size_t i) const override;
  void append_entry(const std::string& path) override;
  void remove_entry(size_t i) override;
  void replace_entry(size_t i, const std::string& path) override;

 private:
  void lookup_pressed();

  QLineEdit* txtalloc_ = nullptr;
  bool alloc_changed_at_opening_ = false;  // what Cancel puts back
};

}  // namespace cv
