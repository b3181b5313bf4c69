/*
 * Carries an input dialog from opening to close. open_dialog fills the controls through
 * load_from_state, pick runs the file chooser, and OK or Cancel sets `cancelled` before
 * close_dialog, which reads it to choose commit or discard and then emits closed. The OK and
 * Cancel buttons exist only once lay_out has run, and until then their pointers are null.
 */
#include "dialogs/inputs/file_list_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "base/errors.h"
#include "base/text.h"
#include "platform/file_chooser.h"
#include "platform/host.h"
#include "platform/qt/window_placement.h"
#include "state/input_file_exists.h"
#include "state/scenario.h"

namespace cv {

FileListDialog::FileListDialog(Services& services, FileChooser* chooser,
                               const PatternConfig& pattern, QWidget* parent)
    : QDialog(parent), sv(services), chooser_(chooser), pattern_(pattern) {
  setObjectName(pattern_.form_name);
  setWindowTitle(pattern_.caption);
  setModal(false);
}

void FileListDialog::open_dialog() {
  // The dialog is modeless, so it can be asked for again while open. Returning before
  // load_from_state keeps what the user has typed but not yet confirmed.
  if (isVisible()) {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    return;
  }
  if (pattern_.clears_cancelled) cancelled = false;
  if (pattern_.clears_changed) changed = false;
  load_from_state();
  place_window();
  show();
  // Centred once shown, so the window's frame counts in its size.
  if (pattern_.centred)
    centre_window(this);
  else
    keep_on_screen(this);
  raise();
  activateWindow();
}

void FileListDialog::place_window() {
  // The layout is activated first so that adjustSize works from up-to-date size hints.
  if (layout()) layout()->activate();
  adjustSize();
  if (!pattern_.centred) move(pattern_.laid_out);
}

void FileListDialog::ok_pressed() {
  // A failed test leaves the dialog open with its entries untouched.
  if (!tests_pass()) return;
  cancelled = false;
  close_dialog();
}

void FileListDialog::cancel_pressed() {
  cancelled = true;
  close_dialog();
}

// QDialog::reject is not called, as it would hide the window without running discard.
void FileListDialog::reject() {
  cancel_pressed();
}

void FileListDialog::close_dialog() {
  // A hidden or already closing dialog returns here, so one opening gets one commit or discard,
  // even if that step leads back into this method.
  if (closing_ || !isVisible()) return;
  closing_ = true;
  setResult(cancelled ? QDialog::Rejected : QDialog::Accepted);
  // Hiding comes before the commit, so a message shown by commit appears with the dialog already
  // gone.
  hide();
  if (cancelled)
    discard();
  else
    commit();
  // Cleared before the signal, so a slot may open and close the dialog again.
  closing_ = false;
  emit closed();
}

std::optional<std::string> FileListDialog::pick(const PickSettings& settings) {
  if (!chooser_) return std::nullopt;
  FileChooser& dlg = *chooser_;
  std::optional<std::string> chosen;
  try {
    // This makes a cancel leave ShowOpen as an exception, so FileName is read only after a
    // confirmed choice.
    dlg.CancelError = true;
    dlg.Filter = settings.filter;
    dlg.DialogTitle = settings.title;
    dlg.FilterIndex = settings.filter_index;
    dlg.InitDir = settings.in_out_data_dir ? sv.state.out_data_dir
                                           : join_path(sv.state.data_dir, settings.subfolder);
    dlg.ShowOpen();
    chosen = dlg.FileName;
  } catch (const std::exception&) {
    // A cancel (32755) or any other failure of the chooser ends the action
    // without a message.
  }
  if (chosen && settings.clear_file_name) dlg.FileName.clear();
  // With after_pick, a cancel leaves the current directory where the chooser put it; when_exists
  // does not restore here at all.
  bool restore = settings.restore == RestoreDir::always ||
                 (chosen && settings.restore == RestoreDir::after_pick);
  if (restore) restore_program_dir();
  return chosen;
}

void FileListDialog::restore_program_dir() {
  sv.host.set_current_dir(sv.host.program_dir());
}

bool FileListDialog::exists_or_tell(const std::string& path, const char* suffix) {
  if (input_file_exists(path)) return true;
  tell(path + suffix);
  return false;
}

void FileListDialog::tell(const std::string& text) {
  sv.host.message(text, MsgKind::Plain, "");
}

void FileListDialog::note(const std::string& text) {
  sv.host.message(text, MsgKind::Exclamation, sv.state.app_title);
}

QPushButton* FileListDialog::make_button(const QString& name, const QString& caption) {
  auto* b = new QPushButton(caption, this);
  b->setObjectName(name);
  // No button becomes the default by taking the focus (the factor dialogs
  // have none); Enter on a focused button is handled by eventFilter.
  b->setAutoDefault(false);
  b->installEventFilter(this);
  return b;
}

QLineEdit* FileListDialog::make_field(const QString& name, int min_chars) {
  auto* f = new QLineEdit(this);
  f->setObjectName(name);
  // At an average character width of 7 pixels, 56 characters give a minimum of 392 pixels.
  f->setMinimumWidth(f->fontMetrics().averageCharWidth() * min_chars);
  return f;
}

QLabel* FileListDialog::make_label(const QString& name, const QString& caption) {
  auto* l = new QLabel(caption, this);
  l->setObjectName(name);
  return l;
}

void FileListDialog::lay_out(QLayout* body, QMenuBar* menu) {
  const LeaveButtons& leave = pattern_.leave;
  const QString base = leave.array_name;
  // The index picks the names: CmdLeave with ok_index 1 makes CmdLeave1 OK and CmdLeave0 Cancel,
  // while cmdfin with 0 makes cmdfin0 OK and cmdfin1 Cancel.
  ok_ = make_button(base + QString::number(leave.ok_index), tr("OK"));
  cancel_ = make_button(base + QString::number(1 - leave.ok_index), tr("Cancel"));
  if (leave.ok_is_default) ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] { ok_pressed(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { cancel_pressed(); });
  auto* foot = new QHBoxLayout;
  foot->addStretch(1);
  foot->addWidget(ok_);
  foot->addWidget(cancel_);

  auto* box = new QVBoxLayout(this);
  // The window follows its contents' size and the user cannot resize it.
  box->setSizeConstraint(QLayout::SetFixedSize);
  if (menu) box->setMenuBar(menu);
  box->addLayout(body);
  box->addSpacing(8);
  box->addLayout(foot);
}

bool FileListDialog::eventFilter(QObject* watched, QEvent* event) {
  auto* button = qobject_cast<QPushButton*>(watched);
  if (button && event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Returning true stops the key here; otherwise Enter on Cancel would travel on to QDialog
      // and press a default OK.
      button->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace cv
