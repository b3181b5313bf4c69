#include "dialogs/inputs/frmequip.h"

#include <QLineEdit>
#include <QListWidget>
#include <memory>

#include "dialogs/inputs/input_file_rules.h"
#include "platform/qt/qt_text.h"
#include "state/scenario.h"

namespace cv {
namespace {

PickSettings population_pick() {
  PickSettings p;
  p.title = "Select Allocation file";
  p.filter = "Equip Files (*.pop) | *.pop | All files (*.*) |  *.*";
  p.subfolder = "pop";
  p.restore = RestoreDir::when_exists;
  return p;
}

const PathListConfig population_config{{"frmEquip", "Equipment Population", true, false, false},
                                       nullptr,
                                       nullptr,
                                       "lstEquip",
                                       "SelEdit",
                                       nullptr,
                                       nullptr,
                                       "CmdAdd",
                                       "CmdDel",
                                       "Replace",
                                       population_pick(),
                                       {"CmdLeave", 1, true}};

}  // namespace

frmEquip::frmEquip(Services& sv, FileChooser& chooser, QWidget* parent)
    : LinesListDialog(sv, chooser, population_config, parent) {}

void frmEquip::load_from_state() {
  lines_.clear();
  for (const auto& e : sv.state.pop_files.entries()) lines_.push_back(e.item->allocfile);
  refill_list();
}

void frmEquip::add_existing(const std::string& path) {
  if (holds_ignoring_case(path)) {
    tell(path + " Already Selected");
    return;
  }
  lines_.push_back(path);
  refill_list();
}

void frmEquip::select() {
  int row = list_->currentRow();
  if (row >= 0) edit_->setText(list_->item(row)->text());
}

void frmEquip::commit() {
  sv.state.pop_changed = true;
  AllocList committed;
  for (const std::string& path : lines_)
    committed.add(std::make_shared<AllocCls>(AllocCls{population_descriptor, path}), path);
  copy_alloc_list(committed, sv.state.pop_files_work);
  copy_alloc_list(committed, sv.state.pop_files);
}

void frmEquip::discard() {
  copy_alloc_list(sv.state.pop_files, sv.state.pop_files_work);
}

}  // namespace cv
