/*
 * Builds the nine advanced input dialogs once and opens them by element number. Each dialog but
 * the activity one borrows a file chooser kept at the same index. Numbers outside the range yield
 * null from the lookups, and open then does nothing.
 */
#include "dialogs/inputs/advanced_dialogs.h"

#include "dialogs/inputs/input_dialogs.h"
#include "platform/file_chooser.h"

namespace cv {
namespace {

constexpr int activity_element = 7;

}  // namespace

AdvancedDialogs::AdvancedDialogs(Services& sv, const MakeChooser& make_chooser, QWidget* parent) {
  // Choosers must exist before the dialogs, which take them by reference; element 7 keeps a null
  // slot, so chooser(7) returns null.
  for (int i = 0; i < count; ++i)
    if (i != activity_element) choosers_[i] = make_chooser(parent);
  dialogs_[0] = new geoalloc(sv, *choosers_[0], parent);
  dialogs_[1] = new frmtemporal(sv, *choosers_[1], parent);
  dialogs_[2] = new frmgrow(sv, *choosers_[2], parent);
  dialogs_[3] = new frmEquip(sv, *choosers_[3], parent);
  dialogs_[4] = new frmTech(sv, *choosers_[4], parent);
  dialogs_[5] = new Emiss(sv, *choosers_[5], parent);
  dialogs_[6] = new Deterior(sv, *choosers_[6], parent);
  dialogs_[activity_element] = new frmActiv(sv, parent);
  dialogs_[8] = new frmoptout(sv, *choosers_[8], parent);
}

AdvancedDialogs::~AdvancedDialogs() {
  // Dialogs the parent window has not deleted yet go before their choosers.
  for (auto& d : dialogs_) delete d.data();
}

void AdvancedDialogs::open(int element) {
  if (FileListDialog* d = dialog(element)) d->open_dialog();
}

FileListDialog* AdvancedDialogs::dialog(int element) const {
  return element >= 0 && element < count ? dialogs_[element].data() : nullptr;
}

void AdvancedDialogs::working_lists_rebuilt() {
  // The cast gives null for a dialog already gone, so the call is then skipped.
  if (auto* g = qobject_cast<geoalloc*>(dialog(0))) g->working_list_rebuilt();
}

FileChooser* AdvancedDialogs::chooser(int element) const {
  return element >= 0 && element < count ? choosers_[element].get() : nullptr;
}

}  // namespace cv
