// Two run files, each in a captioned text field with a "<<Change" button
// beside it: the pattern of the temporal allocation (frmtemporal) and
// optional output (frmoptout) dialogs.
#pragma once

#include <array>

#include "dialogs/inputs/file_list_dialog.h"

class QLineEdit;
class QPushButton;

namespace cv {

struct TwoFieldRow {
  const char* field;    // text field name
  const char* label;    // caption name
  const char* caption;  // caption text
  int run_file;         // index into run_files
  PickSettings pick;    // settings of its "<<Change" button
};

struct TwoFieldConfig {
  PatternConfig pattern;
  std::array<TwoFieldRow, 2> rows;
  const char* missing_suffix = nullptr;  // suffix of the OK test's message; nullptr: no test
  const char* note = nullptr;            // note at commit when `changed`; nullptr: none
};

class TwoFieldDialog : public FileListDialog {
  Q_OBJECT

 protected:
  // config must outlive the dialog (each dialog keeps its own at file scope).
  TwoFieldDialog(Services& sv, FileChooser& chooser, const TwoFieldConfig& config, QWidget* parent);

  void load_from_state() override;
  bool tests_pass() override;
  void commit() override;

 private:
  void change_pressed(int i);

  const TwoFieldConfig& config_;
  std::array<QLineEdit*, 2> fields_{};
};

}  // namespace cv
