// Activity: the activity run file. It is typed only; the dialog has no
// chooser.
#pragma once

#include "dialogs/inputs/single_file_dialog.h"

namespace cv {

class frmActiv : public SingleFileDialog {
  Q_OBJECT

 public:
  explicit frmActiv(Services& sv, QWidget* parent = nullptr);
};

}  // namespace cv
