#include "dialogs/inputs/frmgrow.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "platform/qt/qt_text.h"
#include "state/scenario.h"

namespace cv {
namespace {

// The same file may be listed twice.
const PathListConfig growth_config{
    .pattern = {.form_name = "frmgrow", .caption = "Growth"},
    .list = "lstGrow",
    .edit = "txtgrow",
    .add_pick = {.title = "Select Allocation file",
                 .filter = "Growth Files (*.grw) | *.grw | All files (*.*) |  *.*",
                 .subfolder = "growth"},
    .edit_label = "current_label",
    .edit_caption = "Current &Selection",
};

}  // namespace

frmgrow::frmgrow(Services& sv, FileChooser& chooser, QWidget* parent)
    : LinesListDialog(sv, chooser, growth_config, parent) {
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { select(); });
  // The caption comes and goes with Replace and Select; its place stays, so
  // the window does not change size under the user's pointer.
  QSizePolicy keep = edit_label_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  edit_label_->setSizePolicy(keep);
}

void frmgrow::load_from_state() {
  lines_ = sv.state.growth_files;
  refill_list();
  edit_->clear();
  // A fresh window: the caption and the field are in use again after a
  // Replace of an earlier opening.
  edit_label_->show();
  edit_->setEnabled(true);
}

void frmgrow::select() {
  for (int i = 0; i < list_->count(); ++i) {
    if (!list_->item(i)->isSelected()) continue;
    edit_->setEnabled(true);
    edit_label_->show();
    edit_->setFocus();
    edit_->setText(to_qt(lines_.at(static_cast<size_t>(i))));
    sv.state.growth_sel_index = i;
  }
}

void frmgrow::replace() {
  std::string path = from_qt(edit_->text());
  if (path.empty()) return;
  if (!exists_or_tell(path, " does not exist.")) return;
  // The replaced entry is no longer "the current selection": the caption
  // goes and the field is out of use until the next Select.
  edit_label_->hide();
  edit_->setEnabled(false);
  int i = sv.state.growth_sel_index;
  if (i >= 0 && static_cast<size_t>(i) < lines_.size()) replace_entry(static_cast<size_t>(i), path);
}

void frmgrow::commit() {
  sv.state.growth_files = lines_;
  sv.state.growth_changed = true;
}

}  // namespace cv
