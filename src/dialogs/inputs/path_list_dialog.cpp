/*
 * Builds the common form of the path list dialogs and handles its buttons. The entries live behind
 * virtual calls such as entry_count() and replace_entry(), and the list widget is a copy of them
 * with the same row numbers. Add and Delete change the entries first and then rebuild the widget
 * through refill_list(), while Replace leaves showing the new path to replace_entry().
 * LinesListDialog supplies entries held in a vector.
 */
#include "dialogs/inputs/path_list_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/text.h"
#include "platform/qt/qt_text.h"

namespace cv {

// config is kept by reference, so it must outlive the dialog.
PathListDialog::PathListDialog(Services& sv, FileChooser& chooser, const PathListConfig& config,
                               QWidget* parent)
    : FileListDialog(sv, &chooser, config.pattern, parent), config_(config) {
  // Made in the order of the tab chain: the list, its buttons, the edit
  // field and Replace.
  auto* grid = new QGridLayout;
  QWidget* list_parent = this;
  if (config_.frame) {
    auto* frame = new QGroupBox(config_.frame_caption, this);
    frame->setObjectName(config_.frame);
    list_parent = frame;
    grid->addWidget(frame, 0, 0);
  }
  list_ = new QListWidget(list_parent);
  list_->setObjectName(config_.list);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setMinimumSize(list_->fontMetrics().averageCharWidth() * 56,
                        list_->fontMetrics().height() * 10);
  if (config_.frame)
    (new QVBoxLayout(list_parent))->addWidget(list_);
  else
    grid->addWidget(list_, 0, 0);
  QPushButton* add = make_button(config_.add, "&Add...");
  QPushButton* del = make_button(config_.del, "&Delete");
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(del);
  buttons->addStretch(1);
  grid->addLayout(buttons, 0, 1);

  // The counter moves past the caption when there is one: the edit field lands in row 2 with a
  // caption and in row 1 without.
  int row = 1;
  if (config_.edit_label) {
    edit_label_ = make_label(config_.edit_label, config_.edit_caption);
    grid->addWidget(edit_label_, row++, 0);
  }
  edit_ = make_field(config_.edit, 56);
  if (edit_label_) edit_label_->setBuddy(edit_);
  replace_ = make_button(config_.replace, "&Replace");
  grid->addWidget(edit_, row, 0);
  grid->addWidget(replace_, row, 1);
  extra_ = grid;
  lay_out(grid);

  connect(add, &QPushButton::clicked, this, [this] { add_pressed(); });
  connect(del, &QPushButton::clicked, this, [this] { delete_pressed(); });
  connect(replace_, &QPushButton::clicked, this, [this] { replace(); });
  // Select follows the mouse and the keyboard; a click on the entry that is
  // already selected selects it again.
  connect(list_, &QListWidget::itemClicked, this, [this] { select(); });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { select(); });
}

void PathListDialog::refill_list() {
  list_->clear();
  for (size_t i = 0; i < entry_count(); ++i) list_->addItem(to_qt(entry_path(i)));
}

bool PathListDialog::holds_ignoring_case(const std::string& path) const {
  for (size_t i = 0; i < entry_count(); ++i)
    if (iequals(entry_path(i), path)) return true;
  return false;
}

void PathListDialog::list_edited() {
  if (config_.marks_changed) changed = true;
}

void PathListDialog::add_pressed() {
  // Add sets the current directory back only once the chosen file exists.
  PickSettings settings = config_.add_pick;
  settings.restore = RestoreDir::when_exists;
  auto path = pick(settings);
  if (!path) return;
  if (!exists_or_tell(*path, " does not exist.")) {
    list_edited();
    return;
  }
  restore_program_dir();
  // Without unique_paths the same path can be added twice; replace() refuses duplicates whatever
  // this setting says.
  if (config_.unique_paths && holds_ignoring_case(*path)) {
    tell(*path + " Already Selected");
    return;
  }
  append_entry(*path);
  refill_list();
  list_edited();
}

void PathListDialog::delete_pressed() {
  // Goes from the last row up, because a removal shifts the entries after it. With rows 1 and 3
  // selected, entry 3 goes first and entry 1 is still in its place; in the other order, old entry
  // 4 would have become entry 3.
  for (int i = list_->count() - 1; i >= 0; --i)
    if (list_->item(i)->isSelected()) remove_entry(static_cast<size_t>(i));
  refill_list();
  list_edited();
}

void PathListDialog::select() {
  int row = list_->currentRow();
  // Clearing the widget in refill_list() can signal a selection change while the old current row
  // still stands and the entries are already fewer, so the row is checked against both ends.
  if (row < 0 || static_cast<size_t>(row) >= entry_count()) return;
  edit_->setText(to_qt(entry_path(static_cast<size_t>(row))));
}

void PathListDialog::replace() {
  int row = list_->currentRow();
  std::string path = from_qt(edit_->text());
  if (row < 0 || static_cast<size_t>(row) >= entry_count() || path.empty()) return;
  if (!exists_or_tell(path, config_.replace_missing)) return;
  // Must come before the duplicate test, which would find the current entry itself and report an
  // unchanged path as already selected.
  if (path == entry_path(static_cast<size_t>(row))) return;
  if (holds_ignoring_case(path)) {
    tell(path + " Already Selected");
    return;
  }
  replace_entry(static_cast<size_t>(row), path);
  list_edited();
}

// Updates the widget line as well, since replace() does not refill the list; the current row stays
// as it was.
void LinesListDialog::replace_entry(size_t i, const std::string& path) {
  lines_.at(i) = path;
  list_->item(static_cast<int>(i))->setText(to_qt(path));
}

// Leaves the widget alone: delete_pressed() still reads the selection from it and refills it
// afterwards.
void LinesListDialog::remove_entry(size_t i) {
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace cv
