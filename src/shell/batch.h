// The Batch window: a list of option files run as one batch, several at once
// on this machine or as one Slurm job array, with the state, elapsed time
// and exit of each run, the message and output file each produced, and an
// overall progress bar with counts and time left. The list is kept in the
// program's settings (with the engine, the number of runs at once, the time
// limit and the sbatch options), so the window opens on it again; Save list
// and Load list read and write the plain list file cv-opt batch takes.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/runner.h"
#include "batch/runs.h"
#include "shell/small_window.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSocketNotifier;
class QSpinBox;
class QTableView;

namespace cv {

class BatchTable;
class FileChooser;
class Host;
class ReportsDb;
class Settings;
struct Scenario;
struct Services;

class Batch : public SmallWindow {
  Q_OBJECT

 public:
  using MakeChooser = std::function<std::unique_ptr<FileChooser>(QWidget* parent)>;
  // Reads an option file (a native path) into the main window.
  using OpenInMain = std::function<void(const std::string& native_path)>;

  // sv: the scenario (the model and where choosers start), the host and the
  // reports database the files are read with.
  // settings: where the window keeps its list and choices.
  Batch(Services& sv, Settings& settings, MakeChooser make_chooser, OpenInMain open_in_main,
        QWidget* parent = nullptr);
  ~Batch() override;

  // The buttons' actions.
  void add_files();
  void remove_selected();
  void move_selected(int by);
  // Reads every file again, checks the batch and starts it. False when it
  // did not start (the reasons have been shown).
  bool run(bool only_out_of_date);
  void stop();
  void view_message_file();
  void open_in_main_window();
  void save_list();
  void load_list();
  void export_results();

  const std::vector<batch::Run>& runs() const { return runs_; }
  // Shows a file (a path text) as View Message File does: in the editor, or
  // the built-in viewer. Set by the main window.
  std::function<void(const std::string& path_text)> show_file;
  bool running() const { return runner_ && !runner_->finished(); }
  // The option files of the list, native paths.
  std::vector<std::string> files() const;
  // Replaces the list by these files (native paths), each read at once.
  void set_files(const std::vector<std::string>& files);

  QTableView* grdBatch = nullptr;
  QPushButton* cmdAdd = nullptr;
  QPushButton* cmdRemove = nullptr;
  QPushButton* cmdUp = nullptr;
  QPushButton* cmdDown = nullptr;
  QPushButton* cmdLoadList = nullptr;
  QPushButton* cmdSaveList = nullptr;
  QComboBox* cboEngine = nullptr;
  QSpinBox* spnWidth = nullptr;
  QDoubleSpinBox* spnTimeLimit = nullptr;
  QLineEdit* txtSbatch = nullptr;
  QPushButton* cmdRun = nullptr;
  QPushButton* cmdRunOutOfDate = nullptr;
  QPushButton* cmdStop = nullptr;
  QPushButton* cmdViewMsg = nullptr;
  QPushButton* cmdOpen = nullptr;
  QPushButton* cmdExport = nullptr;
  QProgressBar* prgBatch = nullptr;
  QLabel* lblProgress = nullptr;

 protected:
  // Escape and the close button both ask first while a batch runs.
  void reject() override { close(); }
  void closeEvent(QCloseEvent* event) override;

 private:
  void build();
  QWidget* build_options();
  void poll();
  void advance();
  void show_changes();
  void watch_runs();
  void unwatch_runs();
  void batch_ended();
  void update_controls();
  void update_progress();
  void list_changed();
  void fit_columns(bool grow_only);
  std::vector<size_t> selected_rows() const;
  std::unique_ptr<FileChooser> chooser();
  // Shows a chooser of one file; false when it was cancelled. The chosen
  // file's folder is where the next chooser starts.
  bool show_chooser(FileChooser& dlg, bool save);
  // Runs a read or write of a list or results file; a failure is shown.
  void with_failure_shown(const std::function<void()>& job);
  batch::ModelSetup model() const;
  batch::RunnerOptions runner_options(bool only_out_of_date) const;
  void add_native_files(const std::vector<std::string>& files);
  // What the window keeps in the program's settings.
  void load_settings();
  void store_settings() const;

  Scenario& s_;
  Host& host_;
  ReportsDb& db_;
  Settings& settings_;
  MakeChooser make_chooser_;
  OpenInMain open_in_main_;
  std::vector<batch::Run> runs_;
  std::unique_ptr<batch::Runner> runner_;
  BatchTable* table_ = nullptr;
  QTimer poll_timer_;
  int polls_ = 0;
  std::vector<QSocketNotifier*> notifiers_;  // children of the window
  std::vector<size_t> changed_rows_;         // since the table was last told
  std::string last_dir_;                     // where the choosers start (path text)
  bool loading_ = false;
};

}  // namespace cv
