// One run file in the text field `txtTech`, tested and stored inside OK: the
// phase-in dialog (with a chooser behind "Change...") and the activity dialog
// (typed only).
#pragma once

#include <optional>

#include "dialogs/inputs/file_list_dialog.h"

class QLineEdit;

namespace cv {

struct SingleFileConfig {
  PatternConfig pattern;
  int run_file;                                     // index into run_files
  std::optional<PickSettings> pick = std::nullopt;  // the "Change..." button, when there is one
};

class SingleFileDialog : public FileListDialog {
  Q_OBJECT

 protected:
  SingleFileDialog(Services& sv, FileChooser* chooser, const SingleFileConfig& config,
                   QWidget* parent);

  void load_from_state() override;
  void ok_pressed() override;
  void commit() override {}  // stored inside OK

 private:
  void change_pressed();

  const SingleFileConfig& config_;
  QLineEdit* txtTech_ = nullptr;
};

// Phase in: the technology run file.
class frmTech : public SingleFileDialog {
  Q_OBJECT
 public:
  frmTech(Services& sv, FileChooser& chooser, QWidget* parent = nullptr);
};

// Activity: the activity run file; it has no chooser.
class frmActiv : public SingleFileDialog {
  Q_OBJECT
 public:
  explicit frmActiv(Services& sv, QWidget* parent = nullptr);
};

}  // namespace cv
