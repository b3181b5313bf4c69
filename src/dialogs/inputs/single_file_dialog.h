// One run file in the text field `txtTech`, tested and stored inside OK: the
// pattern of the phase-in dialog (frmTech, with a chooser behind
// "Change...") and the activity dialog (frmActiv, typed only).
#pragma once

#include <optional>

#include "dialogs/inputs/file_list_dialog.h"

class QLineEdit;

namespace cv {

struct SingleFileConfig {
  PatternConfig pattern;
  int run_file;                                     // index into run_files
  std::optional<PickSettings> pick = std::nullopt;  // the "Change..." button, when there is one
  const char* label = nullptr;                      // what the field names, shown above it
};

class SingleFileDialog : public FileListDialog {
  Q_OBJECT

 protected:
  // config must outlive the dialog; chooser may be null when config has no pick.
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

}  // namespace cv
