// Equipment population: the list of population files (committed to
// pop_files and pop_files_work, every entry labelled "Population file    :").
#pragma once

#include "dialogs/inputs/path_list_dialog.h"

namespace cv {

class frmEquip : public LinesListDialog {
  Q_OBJECT

 public:
  frmEquip(Services& sv, FileChooser& chooser, QWidget* parent = nullptr);

 protected:
  void load_from_state() override;
  void commit() override;
  void discard() override;
};

}  // namespace cv
