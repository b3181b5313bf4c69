// Phase in: the technology run file, typed or picked in the TECH folder
// through "Change...".
#pragma once

#include "dialogs/inputs/single_file_dialog.h"

namespace cv {

class frmTech : public SingleFileDialog {
  Q_OBJECT

 public:
  frmTech(Services& sv, FileChooser& chooser, QWidget* parent = nullptr);
};

}  // namespace cv
