// The main window: caption, status text, menus, the File commands and the
// start-up sequence (the window's load). Every service it uses comes in
// through the constructor, so tests build it with recording fakes.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_stamp.h"
#include "shell/model_run.h"
#include "state/edited_values.h"
#include "state/option_reader.h"
#include "state/option_writer.h"
#include "state/services.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;

namespace cv {

class MapPanel;

class FileChooser;
class FileReplacement;
class LogChannel;
class Current;
class frmdiag;
class about;
class Batch;
class AdvancedDialogs;
class Options;
class Periodfrm;
class Region;
class sorces;
class Viewer;
class HelpWindow;
class Settings;

class CVGui : public QMainWindow, public ShellHooks, public RunObserver {
  Q_OBJECT

 public:
  CVGui(Scenario& state, Host& host, ReportsDb& db, FileChooser& maindlg,
        QWidget* parent = nullptr);
  ~CVGui() override;

  // The start-up sequence (the window's load); runs once per process.
  void startup();
  // The orderly end: last log lines, log closed, process ended.
  [[noreturn]] void Fini();
  // Saves the scenario into opt_dir/opt_file through a temporary file that
  // replaces the old file only once it is completely written. Throws
  // HostError when the file could not be saved; the old file is then intact.
  void Update_DefaultOption_File();

  // File > Open: lets the user pick an option file and reads it, and
  // another one while the reader refuses the file picked. A cancel of the
  // first pick is thrown as HostError; a file that cannot be opened leaves
  // the current file as it was. True when the file now current was read.
  bool select_option_file();
  // The caption names the current option file, with a "*" before it while
  // the scenario holds edits that are not saved; set after every read and
  // save and whenever a dialog closes.
  void update_caption();
  // Whether the scenario holds edits since the current file was read or
  // last saved: a change flag set since then, or values a save would write
  // that differ from those read or saved.
  bool modified() const;
  // Before the scenario is given up (Exit, the close button, Open, Recent
  // files): when it is modified, asks Save / Discard / Cancel. True when the
  // command may go on: nothing to keep, saved, or discarded. A Cancel, or a
  // Save that failed or was cancelled, gives false.
  bool unsaved_edits_settled();

  // ShellHooks
  void show_status() override;

  // The File commands, as their menu items run them.
  void file_open();
  void file_save();
  void file_save_as();
  // File > Exit and the window's close button: after unsaved edits are
  // settled, the orderly end.
  void file_exit();
  // The small windows of the Help and Batch menus.
  void open_about();
  void open_current();
  void open_diag();
  // The Batch window; "Select option files" opens it with Add, "Run Batch"
  // opens it and starts its list.
  enum class BatchStart { none, add, run };
  void open_batch(BatchStart start = BatchStart::none);
  // Help > Help (F1): the user's guide.
  void open_help();
  // File > Recent files: reads an option file used before, as Open does
  // with the file chosen (also the Batch window's Open in main window).
  void open_recent(const QString& native_file);
  // Puts the current option file first in the recent files.
  void remember_option_file();
  Settings& settings();
  // View Message File, F12, F11 and the Diag button.
  void view_message_file();
  void edit_option_file();
  // Shows a file (path text) in the editor, the desktop's program for it
  // or the built-in viewer, in that order of preference.
  void show_file(const std::string& path_text);
  // The built-in viewer on a file (native path): a new one, or the one
  // already open on it, read anew and brought forward.
  Viewer* open_viewer(const std::string& native_path);
  // The viewer open on a file; nullptr when none is.
  Viewer* viewer(const std::string& native_path) const;
  void toggle_diagnostics();
  void fill_diagnostics();
  // Sets the Run item's caption from opt_file (when the Model menu opens).
  void update_run_caption();
  // Draws the committed region (after every read and every closing of the
  // Region dialog).
  void show_region_map();

  // RunObserver: the status area shows the run, its time and Stop; Run is
  // disabled until the model has ended.
  void run_started(long long pid) override;
  bool run_stopped() const override { return run_stopped_; }
  void run_ended(const RunFacts& facts) override;
  // Stop: asks, then ends the model and what it started.
  void stop_run();
  bool running() const { return run_pid_ != 0; }

  Services& services() { return sv_; }

  // Makes the file chooser of each input-file dialog (the desktop makes a
  // QtFileChooser; tests a scripted one). Set before the first dialog opens.
  using MakeChooser = std::function<std::unique_ptr<FileChooser>(QWidget* parent)>;
  void set_chooser_factory(MakeChooser make_chooser) { make_chooser_ = std::move(make_chooser); }

  // The Scenario menu's dialogs (MnuScen elements 0 to 3) and the Advanced
  // options menu's dialogs (mnuadvopt elements 0 to 8). Each is made at its
  // first opening and kept for the whole run.
  void open_scenario_dialog(int element);
  void open_advanced_dialog(int element);
  Options* options_dialog() const { return options_dlg_.get(); }
  Periodfrm* period_dialog() const { return period_dlg_.get(); }
  Region* region_dialog() const { return region_dlg_.get(); }
  sorces* sources_dialog() const { return sources_dlg_.get(); }
  AdvancedDialogs* advanced_dialogs() const { return advanced_dlgs_.get(); }

  // The controls, under their names.
  QLabel* VerLbl = nullptr;
  QPushButton* View_Msg = nullptr;
  QLabel* Picture1 = nullptr;
  QListWidget* LstRegionB = nullptr;
  QListWidget* LstDiag = nullptr;
  QPushButton* CmdDiag = nullptr;
  // The scenario's region on a map, in the lower part of the window.
  MapPanel* region_map = nullptr;
  // The status area: how the model run goes, and Stop while it runs.
  QLabel* RunStatus = nullptr;
  QPushButton* StopRun = nullptr;

  std::array<QAction*, 4> MnuFiles{};
  QAction* MnuExit = nullptr;
  QMenu* MenuRecent = nullptr;
  std::array<QAction*, 4> MnuScen{};
  QMenu* MenuModel = nullptr;
  QAction* MnuRun = nullptr;
  QAction* MnuAcc = nullptr;
  std::array<QAction*, 9> mnuadvopt{};
  std::array<QAction*, 2> MnuBatch{};
  QAction* MnuHelp = nullptr;
  QAction* MnuAbout = nullptr;
  QAction* MnuCur = nullptr;
  QAction* MnuDiag = nullptr;

  // The windows currently open (null when closed).
  QPointer<about> about_window;
  QPointer<Current> current_window;
  QPointer<frmdiag> diag_window;
  QPointer<Batch> batch_window;
  QPointer<HelpWindow> help_window;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Writes the option file merged from the current one and the scenario
  // into out, the replacement of out_opt_dir/out_opt_file's target (the
  // option file writer); tests replace it to make it fail.
  virtual WriteResult write_option(FileReplacement& out);

 private:
  void build_controls();
  void build_menus();
  void fill_recent_menu();
  // Connects the Scenario and Advanced options items to their dialogs.
  void connect_dialogs();
  void make_region_dialog();

  // Start-up steps.
  void ask_about_other_copy();
  void run_startup_steps();
  void show_map_after_first_frame();
  void start_log(LogChannel& log);
  void first_start();
  void choose_model();
  void choose_template();
  void choose_new_option_file();
  void choose_data_dir();
  void choose_db_program();
  void read_config();
  void update_program_items();
  void check_config_path(const std::string& path, bool exists);

  // One first-start dialog: shows it, returns the chosen path; a cancel
  // shows the message and ends the process.
  void show_first_start_dialog(bool save, const std::string& title, const std::string& filter,
                               const std::string& init_dir, const std::string& cancel_text,
                               const std::string& cancel_title);

  // The option file's name and directory, as opt_file and opt_dir hold them.
  struct OptionFileName {
    std::string file, dir;
  };
  OptionFileName current_file() const;
  void make_current(const OptionFileName& name);
  // Reads opt_dir/opt_file and, while the reader refuses the file, lets the
  // user choose another one. previous: what becomes current again when the
  // file cannot be opened. True when the file now current was read.
  bool read_option_files(const OptionFileName& previous);
  ReadOutcome read_current_file();
  // The chooser for an option file: the File command's title and the
  // current name; the choice becomes opt_file and opt_dir. Throws HostError
  // on a cancel.
  void choose_option_file();
  // The same for a file wanted instead of a refused one; false when the
  // user cancels, and the names then stay as they are.
  bool choose_another_file();

  // Runs a File command with the File command settings and its failure
  // handling (step: the number logged on failure).
  // Returns whether the command ran to its end.
  bool file_command(int step, const std::function<void()>& command);
  // Writes dir/name through a temporary file in dir that is renamed over
  // the target once the writer reports success.
  void write_through_temp(const std::string& dir, const std::string& name);
  void restore_program_dir();
  // The scenario and the current file's content become what later edits
  // and later changes on the disk are told from (after a read or a save).
  void mark_unmodified(const std::optional<ContentPrint>& as_read = std::nullopt);
  // Before a save into the current file: when its content is no longer what
  // was read or last saved here, asks whether to save anyway, reload it, or
  // cancel. Reload and Cancel throw HostError(dialog_cancelled): nothing is
  // saved.
  void check_file_on_disk();
  // The chooser of the maps' Save commands.
  std::unique_ptr<FileChooser> map_chooser(QWidget* parent) const;

  Scenario& s_;
  Host& host_;
  FileChooser& maindlg_;
  Services sv_;

  // The user chose to go on although another copy of the program runs.
  bool other_copy_running_ = false;
  MakeChooser make_chooser_;
  std::unique_ptr<Options> options_dlg_;
  std::unique_ptr<Periodfrm> period_dlg_;
  std::unique_ptr<Region> region_dlg_;
  std::unique_ptr<sorces> sources_dlg_;
  std::unique_ptr<AdvancedDialogs> advanced_dlgs_;
  std::map<std::string, QPointer<Viewer>> viewers_;
  std::unique_ptr<Settings> settings_;

  // The scenario as last read or saved, and the content of the file it was
  // read from or saved into (native path).
  EditBaseline baseline_;
  std::string baseline_file_;
  ContentPrint baseline_print_;

  long long run_pid_ = 0;
  bool run_stopped_ = false;
  bool run_item_was_enabled_ = true;
  double run_started_at_ = 0;
  QTimer* run_clock_ = nullptr;
  void show_run_time();
};

}  // namespace cv
