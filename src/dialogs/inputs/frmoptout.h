// Optional output: the QSF and NET run files. They are outputs, so nothing is
// tested for existence.
#pragma once

#include "dialogs/inputs/two_field_dialog.h"

namespace cv {

class frmoptout : public TwoFieldDialog {
  Q_OBJECT

 public:
  frmoptout(Services& sv, FileChooser& chooser, QWidget* parent = nullptr);
};

}  // namespace cv
