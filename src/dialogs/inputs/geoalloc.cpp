#include "dialogs/inputs/geoalloc.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "dialogs/inputs/input_file_rules.h"
#include "platform/qt/qt_text.h"
#include "state/scenario.h"

namespace cv {
namespace {

const char* const alloc_filter =
    "ALLOC (*.alo) | *.alo |XREF (*.xrf) | *.xrf | All files (*.*) |  *.*";

PickSettings alloc_pick(int filter_index, const char* subfolder, RestoreDir restore) {
  PickSettings p;
  p.title = "Select Allocation file";
  p.filter = alloc_filter;
  p.filter_index = filter_index;
  p.subfolder = subfolder;
  p.restore = restore;
  return p;
}

const PathListConfig geoalloc_config{{"geoalloc", "Geographic Allocation", true, false, true},
                                     "Frame1",
                                     "Allocation Files",
                                     "lstalloc",
                                     "SelEdit",
                                     nullptr,
                                     nullptr,
                                     "cmdAddDel0",
                                     "cmdAddDel1",
                                     "Command1",
                                     alloc_pick(1, "ALLOCATE", RestoreDir::when_exists),
                                     {"cmdfin", 0, true}};

// Change Look up opens on the XREF filter.
const PickSettings lookup_pick = alloc_pick(2, "allocate", RestoreDir::after_pick);

const char* const region_note = "Note: Any new Scenario>Region selection will override Allocation";

}  // namespace

geoalloc::geoalloc(Services& sv, FileChooser& chooser, QWidget* parent)
    : PathListDialog(sv, chooser, geoalloc_config, parent) {
  txtalloc_ = make_field("txtalloc", 56);
  QLabel* label = make_label("Label1", "Allocation Lookup table");
  label->setBuddy(txtalloc_);
  QPushButton* lookup = make_button("cmdlookup", "Change Look up");
  connect(lookup, &QPushButton::clicked, this, [this] { lookup_pressed(); });
  QGridLayout* grid = extra_rows();
  int row = grid->rowCount();
  grid->addWidget(label, row, 0);
  grid->addWidget(txtalloc_, row + 1, 0);
  grid->addWidget(lookup, row + 1, 1);
}

void geoalloc::load_from_state() {
  txtalloc_->setText(to_qt(sv.state.run_files[run_file::alloc_xref]));
  refill_list();
}

size_t geoalloc::entry_count() const {
  return sv.state.alloc_files_work.size();
}

std::string geoalloc::entry_path(size_t i) const {
  return sv.state.alloc_files_work[i].allocfile;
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

void geoalloc::add_existing(const std::string& path) {
  AllocList& work = sv.state.alloc_files_work;
  if (work.contains(path)) {
    tell(path + " Already Selected");
    return;
  }
  work.add(std::make_shared<AllocCls>(AllocCls{alloc_descriptor_for(path), path}), path);
  refill_list();
  changed = true;
}

void geoalloc::select() {
  int row = list_->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= entry_count()) return;
  edit_->setText(to_qt(entry_path(static_cast<size_t>(row))));
}

void geoalloc::replace() {
  if (replace_current(" Not Found")) changed = true;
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

void geoalloc::cancel_pressed() {
  sv.state.alloc_changed = false;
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
