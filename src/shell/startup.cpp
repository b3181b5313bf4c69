// The start-up sequence of the main window and the configuration it reads
// or, at the first start, asks for and writes.
#include <QAction>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <exception>
#include <functional>

#include "base/errors.h"
#include "base/text.h"
#include "dialogs/map/map_panel.h"
#include "platform/file_chooser.h"
#include "platform/fs.h"
#include "platform/host.h"
#include "platform/qt/window_placement.h"
#include "shell/cv_gui.h"
#include "shell/shell_paths.h"
#include "state/config.h"
#include "state/option_reader.h"
#include "state/region_rules.h"
#include "state/scenario.h"

namespace cv {
namespace {

const char* const other_copy_question =
    "It appears the application is already running. Running mulitiple \n"
    "instances of this program could lead to problems.  If you are\n"
    "sure the application is not running, you can continue.\n"
    "\n"
    "                     Would you like to continue anyway?";

const char* const config_fix_text = " does not exist. Correct cv-gui.ini and retry.";

const char* const option_filter =
    "option (*.opt)|*.opt |text files (*.txt)|*.txt|All files (*.*)|*.*";

// Calls done once, when the window's first frame is on the screen: after
// its first expose has been handled (and so drawn).
class AfterFirstFrame : public QObject {
 public:
  AfterFirstFrame(QWindow* window, std::function<void()> done)
      : QObject(window), window_(window), done_(std::move(done)) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Expose && window_->isExposed()) {
      window_->removeEventFilter(this);
      QTimer::singleShot(0, window_, std::move(done_));
      deleteLater();
    }
    return false;
  }

 private:
  QWindow* window_;
  std::function<void()> done_;
};

}  // namespace

void CVGui::startup() {
  s_.app_title = app_title_text;
  s_.region_confirmed = false;
  ask_about_other_copy();
  load_state_table(s_);
  if (s_.startup_count > 0) return;
  try {
    run_startup_steps();
  } catch (const HostError& e) {
    host_.log_channel().write_line(" Main error " + std::to_string(e.number()));
    host_.log_channel().close();
  } catch (const std::exception&) {
    host_.log_channel().write_line(" Main error 51");
    host_.log_channel().close();
  }
}

void CVGui::ask_about_other_copy() {
  if (!host_.other_copy_running()) return;
  if (!host_.ask_yes_no(other_copy_question, s_.app_title)) host_.end_process(0);
  other_copy_running_ = true;
}

void CVGui::run_startup_steps() {
  LogChannel& log = host_.log_channel();
  start_log(log);
  log.write_line("Starting new run");
  ++s_.startup_count;
  // The logo keeps to the middle of the window through its layout.
  centre_window(this);
  s_.pop_changed = false;
  s_.out_opt_file = "";

  std::string ini = join_path(path_text(host_.program_dir()), "cv-gui.ini");
  if (!file_exists(ini, FileKind::File)) {
    first_start();
  } else {
    s_.ini_path = ini;
    read_config();
  }
  update_program_items();
  // The option file is read before the window appears, so that the window
  // comes up with it read and without the busy pointer of a long read.
  baseline_ = edit_baseline(s_);
  update_caption();
  s_.opt_dir = s_.model_dir;
  read_option_files(current_file());
  show_map_after_first_frame();
  show();
  remember_option_file();
  // This host starts the core model directly.
  s_.host_version = 95;
}

// The map is drawn from data read from the disk when it is first shown:
// the window's first frame comes without it, in the room it keeps, and the
// map follows once that frame is on the screen, so the window appears
// without waiting for the map's data and drawing.
void CVGui::show_map_after_first_frame() {
  if (isVisible()) return;
  QSizePolicy policy = region_map->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  region_map->setSizePolicy(policy);
  region_map->hide();
  winId();  // the native window, whose expose tells the first frame
  new AfterFirstFrame(windowHandle(), [this] { region_map->show(); });
}

// The diagnostic log. A folder where it cannot be created (an unwritable
// home) costs the log, not the program: the user is told why, and the
// program goes on without one.
void CVGui::start_log(LogChannel& log) {
  const std::string path = join_path(host_.state_dir(), "region.txt");
  // With another copy running, its log is added to rather than emptied
  // under it: both copies' lines stay whole and in order.
  if (int failure = log.open(path, other_copy_running_)) {
    host_.message("Cannot create the log file " + path_text(path) + ": " + error_text(failure) +
                      "\nThe program goes on without its log.",
                  MsgKind::Exclamation, s_.app_title);
  }
}

// --- First start

void CVGui::show_first_start_dialog(bool save, const std::string& title, const std::string& filter,
                                    const std::string& init_dir, const std::string& cancel_text,
                                    const std::string& cancel_title) {
  maindlg_.CancelError = true;
  maindlg_.DialogTitle = title;
  maindlg_.Filter = filter;
  maindlg_.FilterIndex = 1;
  maindlg_.InitDir = init_dir;
  maindlg_.FileName = "";
  maindlg_.Flags = 0;
  try {
    if (save)
      maindlg_.ShowSave();
    else
      maindlg_.ShowOpen();
  } catch (const HostError&) {
    host_.message(cancel_text, MsgKind::Plain, cancel_title);
    host_.end_process(0);
  }
  host_.set_current_dir(host_.program_dir());
}

void CVGui::choose_model() {
  show_first_start_dialog(false, "Select Model", "model (*.exe)|*.exe", "", "Must select Model",
                          "");
  s_.model_exe = maindlg_.FileTitle;
  s_.model_dir = chosen_dir(maindlg_.FileName);
}

void CVGui::choose_template() {
  show_first_start_dialog(false, "Select Option template", option_filter, s_.model_dir,
                          "Must have default option file", s_.app_title);
  s_.opt_file = maindlg_.FileTitle;
  s_.opt_dir = chosen_dir(maindlg_.FileName);
}

void CVGui::choose_new_option_file() {
  show_first_start_dialog(true, "Name new option file", option_filter, s_.model_dir,
                          "Must have new option file", "");
  s_.out_opt_file = maindlg_.FileTitle;
  s_.out_opt_dir = chosen_dir(maindlg_.FileName);
}

void CVGui::choose_data_dir() {
  show_first_start_dialog(false, "Navigate to Data files and select", "(*.me)|*.me", "\\",
                          "Must Define Data Path", "");
  s_.data_dir = chosen_dir(maindlg_.FileName);
}

void CVGui::choose_db_program() {
  show_first_start_dialog(false, "Select MSACCESS.EXE", "option (*.exe)|*.exe",
                          "c:\\msoffice\\access", "Will not transfer to ACCESS", s_.app_title);
  s_.access_exe = maindlg_.FileName;
}

void CVGui::first_start() {
  choose_model();
  choose_template();
  choose_new_option_file();
  choose_data_dir();
  choose_db_program();
  s_.ini_path = join_path(path_text(host_.program_dir()), "cv-gui.ini");
  // The choices serve this run also when they cannot be kept for the next.
  try {
    write_config(s_, native_or_throw(s_.ini_path));
  } catch (const HostError& e) {
    host_.message("Cannot save the configuration " + s_.ini_path + ": " + e.text() +
                      "\nThe choices serve this run only.",
                  MsgKind::Exclamation, s_.app_title);
  }
}

// --- The configuration file

void CVGui::check_config_path(const std::string& path, bool exists) {
  if (exists) return;
  host_.message(path + config_fix_text, MsgKind::Plain, s_.app_title);
  Fini();
}

void CVGui::read_config() {
  auto ini = native_path(s_.ini_path);
  const ConfigValues config = cv::read_config(ini ? *ini : s_.ini_path);
  s_.model_dir = config.model_dir;
  s_.model_exe = config.model_exe;
  std::string model = join_path(s_.model_dir, s_.model_exe);
  check_config_path(model, file_exists(model, FileKind::File));
  s_.opt_file = config.opt_file;
  std::string option = join_path(s_.model_dir, s_.opt_file);
  check_config_path(option, file_exists(option, FileKind::File));
  s_.data_dir = config.data_dir;
  check_config_path(s_.data_dir, file_exists(s_.data_dir, FileKind::Directory));
  s_.access_exe = config.access_exe;
  check_config_path(s_.access_exe, file_exists(s_.access_exe, FileKind::File));
}

// Reports and Run can only be chosen while their programs are there.
void CVGui::update_program_items() {
  MnuAcc->setEnabled(file_exists(s_.access_exe, FileKind::File));
  MnuRun->setEnabled(file_exists(join_path(s_.model_dir, s_.model_exe), FileKind::File));
}

}  // namespace cv
