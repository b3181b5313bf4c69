// The nine dialogs of the main window's "&Advanced options" menu, made once
// and kept for the whole run, in the order of the menu's items (mnuadvopt
// elements 0 to 8): geoalloc, frmtemporal, frmgrow, frmEquip, frmTech, Emiss,
// Deterior, frmActiv, frmoptout. Every dialog but frmActiv has a file
// chooser of its own.
#pragma once

#include <QPointer>
#include <array>
#include <functional>
#include <memory>

#include "dialogs/inputs/file_list_dialog.h"

namespace cv {

class FileChooser;

class AdvancedDialogs {
 public:
  static constexpr int count = 9;
  using MakeChooser = std::function<std::unique_ptr<FileChooser>(QWidget* parent)>;

  // make_chooser gives each dialog its chooser (the desktop passes one that
  // makes a QtFileChooser; tests a scripted one).
  AdvancedDialogs(Services& sv, const MakeChooser& make_chooser, QWidget* parent);
  ~AdvancedDialogs();
  AdvancedDialogs(const AdvancedDialogs&) = delete;
  AdvancedDialogs& operator=(const AdvancedDialogs&) = delete;

  // mnuadvopt element 0..8: shows that dialog, or brings it to the front.
  void open(int element);
  FileListDialog* dialog(int element) const;
  FileChooser* chooser(int element) const;
  // The allocation working list was rebuilt (the Region dialog's OK): an
  // open Geographic allocation dialog shows it anew.
  void working_lists_rebuilt();

 private:
  std::array<std::unique_ptr<FileChooser>, count> choosers_;
  std::array<QPointer<FileListDialog>, count> dialogs_;
};

}  // namespace cv
