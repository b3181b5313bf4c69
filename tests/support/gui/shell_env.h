// A model installation in a scratch directory for main-window tests: a
// home directory (cv-gui.ini, region.txt), a model directory with the core
// model, a starting option file and an outputs folder, a data directory and
// a database program; plus the main window built on recording fakes.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <memory>
#include <string>
#include <vector>

#include "shell/cv_gui.h"
#include "state/scenario.h"
#include "support/fake_reports_db.h"
#include "support/recording_host.h"
#include "support/scratch_dir.h"
#include "support/scripted_chooser.h"

namespace cv::test {

// An option file with every mandatory packet; the run files name the
// message and output files given.
std::string shell_option_text(const std::string& title = "BASE RUN",
                              const std::string& message = "outputs\\run.msg",
                              const std::string& output = "outputs\\run.out");

struct ShellEnv {
  // In a scratch folder under the temporary directory, or under base.
  explicit ShellEnv(const std::string& base = "");

  ScratchDir root;
  std::string home, model_dir, model_exe_path, opt_path, data_dir, access_exe;

  // cv-gui.ini with the given five values, or the installation's own.
  void write_ini(const std::vector<std::string>& values);
  void write_ini();
  std::string ini_path() const { return home + "/cv-gui.ini"; }
  // The lines of region.txt.
  std::vector<std::string> log_lines() const;
};

// The main window on the fakes, in the installation's home directory.
class ShellTest : public ::testing::Test {
 protected:
  // base: where the installation's scratch folder goes ("": the temporary
  // directory).
  explicit ShellTest(const std::string& base = "");
  ~ShellTest() override;

  // Builds the window (once) and runs its start-up.
  CVGui& start();
  // Starts on the installation's own cv-gui.ini and forgets the messages of
  // the start-up, so a test sees only those of what it does next.
  CVGui& started();
  CVGui& window();

  ShellEnv env;
  RecordingHost host;
  ScriptedChooser chooser;
  FakeReportsDb db;
  Scenario state;
  std::unique_ptr<CVGui> gui;
};

// A folder in memory (/dev/shm) when the machine has one the user may
// write, else "" (the temporary directory). Tests that save thousands of
// times use it: each save syncs the file to its disk.
std::string memory_folder();

// The window's action with that object name (nullptr when there is none).
QAction* find_action(QWidget* window, const std::string& name);

// Chooses a menu item as a user does from the keyboard: Alt and the menu's
// access key open the menu, the item's access key chooses it. False when
// no menu opened.
bool choose_by_keys(QWidget* window, Qt::Key menu_key, Qt::Key item_key);

// Deletes the windows closed since the last call.
void process_deferred_deletes();

}  // namespace cv::test
