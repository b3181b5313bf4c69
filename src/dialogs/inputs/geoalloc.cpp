#include "dialogs/inputs/geoalloc.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "platform/qt/qt_text.h"
#include "state/input_files.h"
#include "state/scenario.h"

namespace cv {
namespace {

const char* const alloc_filter =
    "ALLOC (*.alo) | *.alo |XREF (*.xrf) | *.xrf | All files (*.*) |  *.*";

// The working list is keyed by path, so Add refuses a path already listed.
const PathListConfig geoalloc_config{
    .pattern = {.form_name = "geoalloc",
                .caption = "Geographic Allocation",
                .leave = {"cmdfin", 0, true},
                .clears_changed = true},
    .list = "lstalloc",
    .edit = "SelEdit",
    .add = "cmdAddDel0",
    .del = "cmdAddDel1",
    .replace = "Command1",
    .add_pick = {.title = "Select Allocation file",
                 .filter = alloc_filter,
                 .subfolder = "ALLOCATE"},
    .unique_paths = true,
    .replace_missing = " Not Found",
    .marks_changed = true,
    .frame = "Frame1",
    .frame_caption = "Allocation &Files",
};

// Change Look up opens on the XREF filter.
const PickSettings lookup_pick{.title = "Select Allocation file",
                               .filter = alloc_filter,
                               .filter_index = 2,
                               .subfolder = "allocate"};

const char* const region_note = "Note: Any new Scenario>Region selection will override Allocation";

}  // namespace

geoalloc::geoalloc(Services& sv, FileChooser& chooser, QWidget* parent)
    : PathListDialog(sv, chooser, geoalloc_config, parent) {
  QLabel* label = make_label("Label1", "Allocation &Lookup table");
  txtalloc_ = make_field("txtalloc", 56);
  label->setBuddy(txtalloc_);
  QPushButton* lookup = make_button("cmdlookup", "C&hange Look up");
  connect(lookup, &QPushButton::clicked, this, [this] { lookup_pressed(); });
  QGridLayout* grid = extra_rows();
  int row = grid->rowCount();
  grid->addWidget(label, row, 0);
  grid->addWidget(txtalloc_, row + 1, 0);
  grid->addWidget(lookup, row + 1, 1);
  // The lookup table's row sits above OK and Cancel in the tab order too.
  setTabOrder(replace_button(), txtalloc_);
  setTabOrder(txtalloc_, lookup);
}

void geoalloc::load_from_state() {
  alloc_changed_at_opening_ = sv.state.alloc_changed;
  txtalloc_->setText(to_qt(sv.state.run_files[run_file::alloc_xref]));
  refill_list();
}

void geoalloc::working_list_rebuilt() {
  if (!isVisible()) return;
  // The rebuild set alloc_changed; a Cancel here must not take that back,
  // or the file would list the old allocation files with the new region.
  alloc_changed_at_opening_ = sv.state.alloc_changed;
  refill_list();
  list_->setCurrentRow(-1);
  edit_->clear();
}

size_t geoalloc::entry_count() const {
  return sv.state.alloc_files_work.size();
}

std::string geoalloc::entry_path(size_t i) const {
  return sv.state.alloc_files_work[i].allocfile;
}

void geoalloc::append_entry(const std::string& path) {
  auto entry = std::make_shared<AllocCls>(AllocCls{alloc_descriptor_for(path), path});
  sv.state.alloc_files_work.add(entry, path);
}

void geoalloc::remove_entry(size_t i) {
  sv.state.alloc_files_work.remove_at(i);
}

void geoalloc::replace_entry(size_t i, const std::string& path) {
  AllocList& work = sv.state.alloc_files_work;
  // The new entry keeps the label of the one it replaces.
  auto entry = std::make_shared<AllocCls>(AllocCls{work[i].descriptor, path});
  work.insert_at(i, entry, path);
  work.remove_at(i + 1);
  refill_list();
}

void geoalloc::lookup_pressed() {
  if (auto path = pick(lookup_pick)) txtalloc_->setText(to_qt(*path));
}

bool geoalloc::tests_pass() {
  return exists_or_tell(from_qt(txtalloc_->text()), " does not exist");
}

void geoalloc::ok_pressed() {
  if (!tests_pass()) return;
  cancelled = false;
  sv.state.alloc_changed = true;
  sv.state.run_files[run_file::alloc_xref] = from_qt(txtalloc_->text());
  close_dialog();
}

// Cancel leaves alloc_changed as it was before this opening, so a list
// confirmed by an earlier OK (or rebuilt by the Region dialog) is still
// written.
void geoalloc::cancel_pressed() {
  sv.state.alloc_changed = alloc_changed_at_opening_;
  FileListDialog::cancel_pressed();
}

void geoalloc::commit() {
  copy_alloc_list(sv.state.alloc_files_work, sv.state.alloc_files);
  if (changed) note(region_note);
}

void geoalloc::discard() {
  copy_alloc_list(sv.state.alloc_files, sv.state.alloc_files_work);
}

}  // namespace cv
