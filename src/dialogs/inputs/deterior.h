// Deterioration factors: the nine per-pollutant deterioration factor files
// (deter_files). Closing with OK sets has_deter to whether any is given.
#pragma once

#include "dialogs/inputs/factor_dialog.h"

namespace cv {

class Deterior : public FactorDialog {
  Q_OBJECT

 public:
  Deterior(Services& sv, FileChooser& chooser, QWidget* parent = nullptr);
};

}  // namespace cv
