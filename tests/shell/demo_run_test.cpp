// The demo from start to finish through the main window's menus, as a user
// works with it: start on a copy of the demo, open another option file, save
// it under a new name, run the stand-in model and read the status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/text.h"
#include "platform/qt/qt_text.h"
#include "platform/reports_db.h"
#include "shell/cv_gui.h"
#include "state/scenario.h"
#include "support/demo_layout.h"
#include "support/process_host.h"
#include "support/scratch_dir.h"
#include "support/scripted_chooser.h"

#ifdef DEMO_MODEL_EXE

namespace cv::test {
namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class DemoThroughTheMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    demo = scratch.path() + "/demo";
    ASSERT_TRUE(lay_out_demo(demo)) << "scripts/lay-out-demo " << demo;
    if (!std::filesystem::exists(demo + "/model/reports/reports.mdb"))
      GTEST_SKIP() << "the demo reports database is not built";
    model = demo + "/model";
    ::setenv("CV_DEMO_MODEL_SECONDS", "0.3", 1);
    host.program_directory = demo;
    ::chdir(demo.c_str());
  }
  void TearDown() override { ::unsetenv("CV_DEMO_MODEL_SECONDS"); }

  std::string status() const { return from_qt(gui->VerLbl->text()); }

  ScratchDir scratch;
  std::string demo, model;
  ProcessHost host;
  ScriptedChooser chooser;
  std::unique_ptr<ReportsDb> db = make_reports_db();
  Scenario state;
  std::unique_ptr<CVGui> gui;
};

TEST_F(DemoThroughTheMenus, OpenSaveAsRunAndTheStatusShowsTheNewFiles) {
  gui = std::make_unique<CVGui>(state, host, *db, chooser);
  gui->startup();
  ASSERT_TRUE(host.messages.empty()) << host.messages[0].text;
  EXPECT_EQ(state.title1str, "DEMO SCENARIO: CA, NV AND TX");
  EXPECT_EQ(state.regions.size(), 3u);
  EXPECT_EQ(state.sources.size(), 7u);
  EXPECT_TRUE(gui->MnuRun->isEnabled());

  // File > Open: a second scenario kept in another folder.
  const std::string runs = scratch.make_dir("runs");
  write_file(runs + "/second.opt", replaced(read_file(model + "/demo.opt"),
                                            "Demo scenario: CA, NV and TX", "Second scenario"));
  chooser.setNextFileName(runs + "/second.opt");
  gui->MnuFiles[0]->trigger();
  ASSERT_TRUE(host.messages.empty()) << host.messages[0].text;
  EXPECT_EQ(state.title1str, "SECOND SCENARIO");

  // File > Save as, into the model directory, whose outputs folder then
  // receives the run's files.
  chooser.setNextFileName(model + "/evening");
  gui->MnuFiles[2]->trigger();
  ASSERT_TRUE(host.messages.empty()) << host.messages[0].text;
  EXPECT_EQ(state.opt_file, "evening.OPT");
  EXPECT_TRUE(std::filesystem::exists(model + "/evening.OPT"));

  // Model > Run.
  gui->MnuRun->trigger();
  ASSERT_TRUE(host.messages.empty()) << host.messages[0].text;
  ASSERT_EQ(host.started.size(), 1u);
  EXPECT_EQ(host.started[0].args, std::vector<std::string>{model + "/evening.OPT"});
  EXPECT_EQ(host.exit_codes[host.last_pid], 0);
  const std::string msg = read_file(model + "/outputs/evening.MSG");
  // /OPTIONS/ was not changed, so it is copied as it stood.
  EXPECT_NE(msg.find("Title 1              : Second scenario"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Normal completion."), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(model + "/outputs/evening.OUT"));

  const std::string text = status();
  EXPECT_NE(text.find("SECOND SCENARIO"), std::string::npos) << text;
  EXPECT_NE(text.find("evening.msg"), std::string::npos) << text;
  EXPECT_NE(text.find("evening.out"), std::string::npos) << text;
  EXPECT_NE(text.find("bytes"), std::string::npos) << text;
  EXPECT_FALSE(gui->View_Msg->isHidden());  // the message file exists now
}

}  // namespace
}  // namespace cv::test

#endif
