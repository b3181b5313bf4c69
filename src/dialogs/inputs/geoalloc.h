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
};

}  // namespace cv
