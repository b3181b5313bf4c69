// Emission factors: the nine per-pollutant emission factor files
// (emfac_files). Every edit, and the filling at opening, sets emfac_changed.
#pragma once

#include "dialogs/inputs/factor_dialog.h"

namespace cv {

class Emiss : public FactorDialog {
  Q_OBJECT

 public:
  Emiss(Services& sv, FileChooser& chooser, QWidget* parent = nullptr);
};

}  // namespace cv
