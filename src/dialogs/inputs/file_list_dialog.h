// The common behaviour of the nine input-file dialogs: opening (centred or at
// the laid-out position, marks cleared), the pick sequence of the file
// chooser with the restore of the current directory, the existence test with
// its plain message, OK / Cancel / Escape / Enter, and the commit or discard
// step that runs whenever the dialog closes. Each dialog is a configuration
// of this class plus its own rules.
#pragma once

#include <QDialog>
#include <QPoint>
#include <optional>
#include <string>

#include "state/services.h"

class QEvent;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace cv {

class FileChooser;

// The two buttons at the foot of a dialog: the control array's name and the
// element that is OK (the other is Cancel).
struct LeaveButtons {
  const char* array_name;  // "CmdLeave" or "cmdfin"
  int ok_index;            // 1 for CmdLeave, 0 for cmdfin
  bool ok_is_default;      // Enter presses OK through the default button
};

// How a dialog opens, which of its marks it clears and its OK / Cancel pair.
struct PatternConfig {
  const char* form_name;  // objectName of the dialog
  const char* caption;    // window title
  LeaveButtons leave = {"CmdLeave", 1, true};
  bool centred = true;            // else opens at laid_out
  bool clears_cancelled = false;  // `cancelled` := false at opening
  bool clears_changed = false;    // `changed` := false at opening
  QPoint laid_out{0, 0};          // top-left corner of a dialog that is not centred
};

// When the pick sequence sets the current directory back to the program's.
enum class RestoreDir {
  after_pick,   // after a confirmed choice
  always,       // after a confirmed choice and after a cancel
  when_exists,  // the caller restores once the chosen file passed its test
};

// What one pick button or menu item sets on the chooser.
struct PickSettings {
  std::string title = {};
  std::string filter = {};
  int filter_index = 1;
  std::string subfolder = {};    // InitDir = data_dir joined with it
  bool in_out_data_dir = false;  // InitDir = out_data_dir itself
  RestoreDir restore = RestoreDir::after_pick;
  bool clear_file_name = false;  // FileName := "" after the choice
};

class FileListDialog : public QDialog {
  Q_OBJECT

 public:
  // Shows the dialog and runs the opening steps; when it is already open it
  // is only brought to the front.
  void open_dialog();

  // Dialog marks; they live as long as the dialog object.
  bool cancelled = false;
  bool changed = false;

  const PatternConfig& pattern() const { return pattern_; }
  QPushButton* ok_button() const { return ok_; }
  QPushButton* cancel_button() const { return cancel_; }

  // Escape and the window's close command come here: they act as Cancel.
  void reject() override;

 signals:
  // The dialog has closed and has committed or discarded its values.
  void closed();

 protected:
  // Enter on a focused button presses that button; anywhere else it goes to
  // the default button (OK), when the dialog has one.
  bool eventFilter(QObject* watched, QEvent* event) override;

  FileListDialog(Services& sv, FileChooser* chooser, const PatternConfig& pattern, QWidget* parent);

  // Opening step 3: copy the values from the scenario state into the controls.
  virtual void load_from_state() = 0;
  // The closing step with `cancelled` false / true.
  virtual void commit() = 0;
  virtual void discard() {}
  // OK: the dialog's tests; true lets the dialog close.
  virtual bool tests_pass() { return true; }

  // OK and Cancel.
  virtual void ok_pressed();
  virtual void cancel_pressed();
  // Closes the dialog and runs the commit-or-discard step.
  void close_dialog();

  // The pick sequence; nullopt when the user cancelled or the chooser failed.
  std::optional<std::string> pick(const PickSettings& settings);
  void restore_program_dir();
  // The existence test; a failure shows path + suffix as a plain message.
  bool exists_or_tell(const std::string& path, const char* suffix);
  void tell(const std::string& text);  // plain message
  void note(const std::string& text);  // exclamation, title app_title

  // Control factories: objectName set to the control's name.
  QPushButton* make_button(const QString& name, const QString& caption);
  QLineEdit* make_field(const QString& name, int min_chars = 48);
  QLabel* make_label(const QString& name, const QString& caption);
  // Lays the window out: the dialog's menu bar (if any), its controls and,
  // at the foot, the OK / Cancel pair in a right-aligned row. The pair is
  // made here, so it follows the controls made before it in the tab order.
  void lay_out(QLayout* body, QMenuBar* menu = nullptr);

  Services& sv;
  FileChooser* chooser_;

 private:
  void place_window();

  PatternConfig pattern_;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool closing_ = false;
};

}  // namespace cv
