#include "dialogs/inputs/path_list_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"
#include "state/text.h"

namespace cv {

PathListDialog::PathListDialog(Services& sv, FileChooser& chooser, const PathListConfig& config,
                               QWidget* parent)
    : FileListDialog(sv, &chooser, config.pattern, parent), config_(config) {
  list_ = new QListWidget(this);
  list_->setObjectName(config_.list);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setMinimumSize(list_->fontMetrics().averageCharWidth() * 56,
                        list_->fontMetrics().height() * 10);
  edit_ = make_field(config_.edit, 56);
  QPushButton* add = make_button(config_.add, "Add...");
  QPushButton* del = make_button(config_.del, "Delete");
  QPushButton* rep = make_button(config_.replace, "Replace");
  connect(add, &QPushButton::clicked, this, [this] { add_pressed(); });
  connect(del, &QPushButton::clicked, this, [this] { delete_pressed(); });
  connect(rep, &QPushButton::clicked, this, [this] { replace(); });
  // Select follows the mouse and the keyboard; a click on the entry that is
  // already selected selects it again.
  connect(list_, &QListWidget::itemClicked, this, [this] { select(); });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { select(); });

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(del);
  buttons->addStretch(1);

  auto* grid = new QGridLayout;
  if (config_.frame) {
    auto* frame = new QGroupBox(config_.frame_caption, this);
    frame->setObjectName(config_.frame);
    auto* inside = new QVBoxLayout(frame);
    inside->addWidget(list_);
    grid->addWidget(frame, 0, 0);
  } else {
    grid->addWidget(list_, 0, 0);
  }
  grid->addLayout(buttons, 0, 1);
  int row = 1;
  if (config_.edit_label) {
    edit_label_ = make_label(config_.edit_label, config_.edit_caption);
    edit_label_->setBuddy(edit_);
    grid->addWidget(edit_label_, row++, 0);
  }
  grid->addWidget(edit_, row, 0);
  grid->addWidget(rep, row, 1);
  extra_ = grid;

  auto* box = new QVBoxLayout(this);
  box->setSizeConstraint(QLayout::SetFixedSize);
  box->addLayout(grid);
  box->addSpacing(8);
  box->addLayout(make_leave_buttons(config_.leave));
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

void PathListDialog::add_pressed() {
  auto path = pick(config_.add_pick);
  if (!path) return;
  if (!exists_or_tell(*path, " does not exist.")) {
    add_missing();
    return;
  }
  restore_program_dir();
  add_existing(*path);
}

void PathListDialog::delete_pressed() {
  for (int i = list_->count() - 1; i >= 0; --i)
    if (list_->item(i)->isSelected()) remove_entry(static_cast<size_t>(i));
  refill_list();
  after_delete();
}

bool PathListDialog::replace_current(const char* missing_suffix) {
  int row = list_->currentRow();
  std::string path = from_qt(edit_->text());
  if (row < 0 || static_cast<size_t>(row) >= entry_count() || path.empty()) return false;
  if (!exists_or_tell(path, missing_suffix)) return false;
  if (path == entry_path(static_cast<size_t>(row))) return false;
  if (holds_ignoring_case(path)) {
    tell(path + " Already Selected");
    return false;
  }
  replace_entry(static_cast<size_t>(row), path);
  return true;
}

void LinesListDialog::replace_entry(size_t i, const std::string& path) {
  lines_.at(i) = path;
  list_->item(static_cast<int>(i))->setText(to_qt(path));
}

void LinesListDialog::remove_entry(size_t i) {
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace cv
