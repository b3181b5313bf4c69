// Two run files, each in a captioned text field with a "<<Change" button
// beside it: the temporal allocation and optional output dialogs.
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
  TwoFieldDialog(Services& sv, FileChooser& chooser, const TwoFieldConfig& config, QWidget* parent);

  void load_from_state() override;
  bool tests_pass() override;
  void commit() override;

 private:
  void change_pressed(int i);

  const TwoFieldConfig& config_;
  std::array<QLineEdit*, 2> fields_{};
};

// Temporal allocation: the seasonality and regions run files.
class frmtemporal : public TwoFieldDialog {
  Q_OBJECT
 public:
  frmtemporal(Services& sv, FileChooser& chooser, QWidget* parent = nullptr);
};

// Optional output: the QSF and NET run files (outputs: never tested).
class frmoptout : public TwoFieldDialog {
  Q_OBJECT
 public:
  frmoptout(Services& sv, FileChooser& chooser, QWidget* parent = nullptr);
};

}  // namespace cv
