// Through the menus as a user works: start on a copy of the demo, open
// another option file, save it under a new name, run the stand-in model and
// read the status display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include "platform/reports_db.h"
#include "shell/cv_gui.h"
#include "state/scenario.h"
#include "support/gui/shell_env.h"
#include "support/process_host.h"
#include "support/scratch_dir.h"
#include "support/scripted_chooser.h"

#ifdef DEMO_MODEL_EXE

namespace cv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Carries one Scenario through startup, Open, Save as and a model run, so each step starts from
// what the step before left in the state and on disk. The demo tree and second.opt must be there
// before the window opens. The title is read after each file command, while the host gathers
// messages and exit codes, so a failed step ends the test with its own text.
TEST(EndToEnd, OpenSaveAsRunAndReadTheStatus) {
  ScratchDir scratch;
  const std::string demo = scratch.path() + "/demo";
  const std::string cmd = std::string("'") + CVGUI_SOURCE_DIR + "/scripts/lay-out-demo' '" + demo +
                          "' '" + CVGUI_BINARY_DIR + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string model = demo + "/model";
  ::setenv("CV_DEMO_MODEL_SECONDS", "0.2", 1);
  // The copy has the same content as demo.opt, so only the file name in the title can show that
  // Open took the other file.
  fs::copy_file(model + "/demo.opt", model + "/second.opt");

  ProcessHost host;
  host.program_directory = demo;
  ScriptedChooser chooser;
  std::unique_ptr<ReportsDb> db = make_reports_db();
  Scenario state;
  CVGui w(state, host, *db, chooser);
  w.startup();
  ASSERT_TRUE(host.messages.empty()) << host.message_texts().front();
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (demo.opt)");

  chooser.setNextFileName(model + "/second.opt");
  find_action(&w, "MnuFiles0")->trigger();
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (second.opt)");

  // No extension is typed: Save as adds ".OPT", which makes trial.OPT on disk, and the title shows
  // it in lower case.
  chooser.setNextFileName(model + "/trial");
  find_action(&w, "MnuFiles2")->trigger();
  ASSERT_TRUE(host.messages.empty()) << host.message_texts().front();
  EXPECT_TRUE(fs::exists(model + "/trial.OPT"));
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (trial.opt)");
  EXPECT_TRUE(w.View_Msg->isHidden());

  // No menu is popped up here, so the signal is emitted by hand before the item's text and enabled
  // state are read.
  emit w.MenuModel->aboutToShow();
  EXPECT_EQ(w.MnuRun->text(), "&Run with trial.opt");
  ASSERT_TRUE(w.MnuRun->isEnabled());
  w.MnuRun->trigger();
  ASSERT_TRUE(host.messages.empty()) << host.message_texts().front();
  EXPECT_EQ(host.exit_codes[host.last_pid], 0);

  std::string status = w.VerLbl->text().toStdString();
  EXPECT_THAT(status, StartsWith("Simulation Run Title       : "));
  EXPECT_THAT(status, HasSubstr("\nCurrent Message File     : trial.msg"));
  EXPECT_THAT(status, HasSubstr("\nCurrent Output Data File : trial.out"));
  EXPECT_THAT(status, HasSubstr(" bytes "));
  EXPECT_TRUE(fs::exists(model + "/outputs/trial.MSG"));
  EXPECT_FALSE(w.View_Msg->isHidden());
  EXPECT_EQ(host.current_dir(), demo);
  ::unsetenv("CV_DEMO_MODEL_SECONDS");
}

}  // namespace
}  // namespace cv::test

#endif
