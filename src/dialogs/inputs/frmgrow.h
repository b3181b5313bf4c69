// Growth: the list of growth files. Replace acts on growth_sel_index, a value
// of the scenario state that survives closing and reopening the dialog.
#pragma once

#include "dialogs/inputs/path_list_dialog.h"

namespace cv {

class frmgrow : public LinesListDialog {
  Q_OBJECT

 public:
  frmgrow(Services& sv, FileChooser& chooser, QWidget* parent = nullptr);

 protected:
  void load_from_state() override;
  void commit() override;
  void select() override;
  void replace() override;
};

}  // namespace cv
