// Temporal allocation: the seasonality and regions run files. Both are tested
// at OK; a pick sets `changed`, and closing with OK then notes that the
// Region dialog negates the change.
#pragma once

#include "dialogs/inputs/two_field_dialog.h"

namespace cv {

class frmtemporal : public TwoFieldDialog {
  Q_OBJECT

 public:
  frmtemporal(Services& sv, FileChooser& chooser, QWidget* parent = nullptr);
};

}  // namespace cv
