/*
 * Runs the life cycle of a modeless dialog and builds its controls. open_dialog has the derived
 * class fill the window through opening() and then shows it; finish and dismiss both hide it and
 * emit closed, but finish runs closing() first. Escape and the window's close command end in the
 * derived class's cancel(). closing_ is set while finish or dismiss is at work, so that neither
 * starts again inside the other. The builder functions create named widgets, and on_select
 * connects option buttons to their handler.
 */
#include "dialogs/scenario/dialog_parts.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <vector>

#include "platform/qt/window_placement.h"

namespace cv {

ScenarioDialog::ScenarioDialog(Services& services, const char* name, const char* caption,
                               QWidget* parent)
    : QDialog(parent), sv(services) {
  setObjectName(name);
  setWindowTitle(caption);
  setModal(false);
}

void ScenarioDialog::open_dialog() {
  // An open dialog is only raised, since running opening() again would overwrite edits in
  // progress.
  if (!isVisible()) {
    // Every opening starts at the first control, not where the last one ended.
    if (QWidget* last = focusWidget()) last->clearFocus();
    opening();
    show();
    // Centred again once shown, at its final size and with its frame.
    centre_window(this);
  }
  raise();
  activateWindow();
}

bool ScenarioDialog::key_pressed(int /*key*/) {
  return false;
}

void ScenarioDialog::finish() {
  if (!isVisible() || closing_) return;
  closing_ = true;
  closing();
  QDialog::done(QDialog::Accepted);
  // Cleared before the signal, so that a slot that reopens the dialog gets one that can close
  // again.
  closing_ = false;
  emit closed();
}

void ScenarioDialog::dismiss() {
  if (!isVisible() || closing_) return;
  closing_ = true;
  QDialog::done(QDialog::Rejected);
  closing_ = false;
  emit closed();
}

void ScenarioDialog::watch_keys() {
  installEventFilter(this);
  // Covers only the widgets that exist now, so this must run after the controls are built.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

bool ScenarioDialog::eventFilter(QObject* watched, QEvent* event) {
  // An unhandled key can travel on to the parent widget, which is filtered too, so key_pressed may
  // see one press more than once and should change nothing when it returns false.
  if (event->type() == QEvent::KeyPress && isVisible() &&
      key_pressed(static_cast<QKeyEvent*>(event)->key()))
    return true;
  return QDialog::eventFilter(watched, event);
}

void ScenarioDialog::closeEvent(QCloseEvent* event) {
  if (isVisible() && !closing_) cancel();
  event->accept();
}

void ScenarioDialog::reject() {
  cancel();
}

QPushButton* push_button(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  // The stretch takes the spare width and so pushes the buttons right; widgets inserted before it
  // stand at the left.
  row->addStretch();
  for (QPushButton* b : buttons) row->addWidget(b);
  return row;
}

namespace {
// Tab enters a group of option buttons at its checked button (the arrow
// keys move within it); with none checked, at each button. Kept up to date
// when a button is chosen and when the group is shown, since an opening
// may check a button without signals.
class TabStops : public QObject {
 public:
  TabStops(QGroupBox* frame, std::vector<QRadioButton*> group)
      : QObject(frame), group_(std::move(group)) {
    frame->installEventFilter(this);
    for (QRadioButton* b : group_) connect(b, &QRadioButton::toggled, this, [this] { update(); });
    update();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) update();
    return false;
  }

 private:
  void update() {
    bool any = false;
    // A hidden checked button does not count: as the only tab stop it would keep Tab out of the
    // group.
    for (QRadioButton* b : group_) any = any || (b->isChecked() && !b->isHidden());
    for (QRadioButton* b : group_)
      b->setFocusPolicy(!any || b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  }
  std::vector<QRadioButton*> group_;
};
}  // namespace

QGroupBox* option_group(QWidget* parent, const char* frame_caption, const char* name,
                        std::span<const char* const> captions, std::span<QRadioButton*> buttons,
                        int rows, int shown) {
  auto* frame = new QGroupBox(frame_caption, parent);
  frame->setObjectName(QString("fra") + name);
  auto* grid = new QGridLayout(frame);
  for (size_t i = 0; i < buttons.size(); ++i) {
    const int at = static_cast<int>(i);
    // The common parent makes the buttons exclude one another, the hidden ones included.
    buttons[i] = new QRadioButton(captions[i], frame);
    buttons[i]->setObjectName(QString(name) + QString::number(at));
    // Columns fill first: with 4 rows, button 5 goes to row 1, column 1 (5 % 4 and 5 / 4).
    if (at < shown)
      grid->addWidget(buttons[i], at % rows, at / rows);
    else
      buttons[i]->hide();
  }
  new TabStops(frame, std::vector<QRadioButton*>(buttons.begin(), buttons.end()));
  return frame;
}

void on_select(std::span<QRadioButton*> buttons, QObject* receiver,
               std::function<void(int)> clicked) {
  // toggled also reports choices made by arrow key or setChecked. A choice toggles two buttons,
  // and the test of on drops the one switched off.
  for (size_t i = 0; i < buttons.size(); ++i)
    QObject::connect(buttons[i], &QRadioButton::toggled, receiver, [clicked, i](bool on) {
      if (on) clicked(static_cast<int>(i));
    });
}

QListWidget* list_box(QWidget* parent, const char* name, QAbstractItemView::SelectionMode mode,
                      int width, int height) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setSelectionMode(mode);
  list->setUniformItemSizes(true);  // one-line entries: the layout needs no per-line measure
  list->setMinimumSize(width, height);
  return list;
}

QListWidget* labelled_list(QWidget* parent, QBoxLayout* into, const char* name, const char* caption,
                           QAbstractItemView::SelectionMode mode, int width, int height) {
  auto* column = new QVBoxLayout;
  auto* label = new QLabel(caption, parent);
  QListWidget* list = list_box(parent, name, mode, width, height);
  label->setBuddy(list);
  column->addWidget(label);
  column->addWidget(list);
  into->addLayout(column);
  return list;
}

}  // namespace cv
