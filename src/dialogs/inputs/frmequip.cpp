/*
 * Edits the population files as plain paths in lines_ and turns them into AllocCls entries only at
 * OK, when pop_files and pop_files_work are both overwritten. Cancel resets the work list from
 * pop_files.
 */
#include "dialogs/inputs/frmequip.h"

#include <memory>

#include "state/input_files.h"
#include "state/scenario.h"

namespace cv {
namespace {

// No path twice, as in the keyed lists the dialog commits to.
const PathListConfig population_config{
    .pattern = {.form_name = "frmEquip", .caption = "Equipment Population"},
    .list = "lstEquip",
    .edit = "SelEdit",
    .add_pick = {.title = "Select Allocation file",
                 .filter = "Equip Files (*.pop) | *.pop | All files (*.*) |  *.*",
                 .subfolder = "pop"},
    .unique_paths = true,
    .replace_missing = " does not exist",
};

}  // namespace

frmEquip::frmEquip(Services& sv, FileChooser& chooser, QWidget* parent)
    : LinesListDialog(sv, chooser, population_config, parent) {}

void frmEquip::load_from_state() {
  lines_.clear();
  // Only the path is kept; whatever label an entry had is dropped, and commit gives each one
  // population_descriptor.
  for (const auto& e : sv.state.pop_files.entries()) lines_.push_back(e.item->allocfile);
  refill_list();
}

void frmEquip::commit() {
  // Set at every OK, even when the list is the same as at opening.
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
