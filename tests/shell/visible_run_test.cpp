// The model run as the main window shows it, with real model processes on
// the desktop host: the status area tells that the model runs and for how
// long, Stop ends the model and everything it started, Run cannot start a
// second model meanwhile, and the end is told: normally, stopped, or failed
// with the last lines the model wrote on its error output and in its
// message file.
#include <gtest/gtest.h>
#include <signal.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <regex>

#include "support/gui/shell_env.h"
#include "support/gui/window_host.h"

namespace cv::test {
namespace {

namespace fs = std::filesystem;

class VisibleRun : public ::testing::Test {
 protected:
  VisibleRun() : host(HostDirs{env.home, env.home}) {
    env.write_ini();
    gui = std::make_unique<CVGui>(state, host, db, chooser);
    gui->startup();
    gui->show();
    QApplication::setActiveWindow(gui.get());
    host.messages.clear();
  }
  ~VisibleRun() override {
    gui.reset();
    process_deferred_deletes();
  }
  // The model: a shell script run in the model directory; each start adds
  // a line to starts.txt.
  void model_script(const std::string& body) {
    write_script(env.model_exe_path, "echo started >> starts.txt\n" + body);
  }
  // The status line, its run time (under a minute, however busy the
  // machine) shown as 0:ss.
  std::string run_status() const {
    static const std::regex time("(after | - )0:[0-5][0-9]");
    return std::regex_replace(gui->RunStatus->text().toStdString(), time, "$010:ss");
  }
  size_t starts() const {
    const std::string t = read_file(env.model_dir + "/starts.txt");
    return size_t(std::count(t.begin(), t.end(), '\n'));
  }

  ShellEnv env;
  WindowHost host;
  ScriptedChooser chooser;
  FakeReportsDb db;
  Scenario state;
  std::unique_ptr<CVGui> gui;
};

TEST_F(VisibleRun, ALongRunShowsItsTimeBlocksASecondRunAndStopEndsItsProcessGroup) {
  model_script(
      "printf 'working\\r\\n' > outputs/run.msg\n"
      "sleep 600 &\necho $! > child.pid\nwait\n");
  pid_t child = 0;
  bool stopped = false;
  std::string during;
  bool run_item_enabled = true, stop_shown = false;
  host.during_events = [&] {
    if (stopped || !fs::exists(env.model_dir + "/child.pid")) return;
    const std::string pid = read_file(env.model_dir + "/child.pid");
    if (pid.find('\n') == std::string::npos) return;
    child = std::stoi(pid);
    stopped = true;
    during = run_status();
    run_item_enabled = gui->MnuRun->isEnabled();
    stop_shown = gui->StopRun->isVisible();
    // Ctrl+R again while it runs: no second model.
    QTest::keyClick(gui.get(), Qt::Key_R, Qt::ControlModifier);
    QTest::mouseClick(gui->StopRun, Qt::LeftButton);
  };
  QTest::keyClick(gui.get(), Qt::Key_R, Qt::ControlModifier);  // returns once the model has ended
  ASSERT_GE(starts(), 1u) << "Ctrl+R started no model";

  ASSERT_TRUE(stopped) << "the model never got going";
  EXPECT_EQ(during.rfind("The core model runs on base.opt - 0:ss", 0), 0u) << during;
  EXPECT_FALSE(run_item_enabled);
  EXPECT_TRUE(stop_shown);
  EXPECT_EQ(starts(), 1u);
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0],
            "Stop the core model run on base.opt?\n\nIts message and output files will be "
            "incomplete.");
  // A stop is no failure: no message, and the status says what happened.
  EXPECT_TRUE(host.messages.empty()) << host.messages[0];
  EXPECT_EQ(run_status().rfind("Run of base.opt stopped after 0:ss", 0), 0u) << run_status();
  EXPECT_FALSE(gui->StopRun->isVisible());
  EXPECT_TRUE(gui->MnuRun->isEnabled());
  // The model's own child went with it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(child, 0) != 0; }, 10000))
      << "the model's child " << child << " still runs";
}

TEST_F(VisibleRun, AnsweringNoToStopLetsTheModelFinish) {
  model_script("sleep 0.5\nprintf 'done\\r\\n' > outputs/run.msg\n");
  host.answer = false;
  bool asked = false;
  host.during_events = [&] {
    if (asked || !gui->StopRun->isVisible()) return;
    asked = true;
    QTest::mouseClick(gui->StopRun, Qt::LeftButton);
  };
  gui->MnuRun->trigger();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(host.messages.empty()) << host.messages[0];
  EXPECT_EQ(run_status(), "Run of base.opt ended normally after 0:ss (exit status 0).");
  EXPECT_EQ(read_file(env.model_dir + "/outputs/run.msg"), "done\r\n");
}

TEST_F(VisibleRun, AFailedRunIsToldWithTheLastLinesOfErrorOutputAndMessageFile) {
  model_script(
      "i=1; while [ $i -le 20 ]; do printf 'step %d\\r\\n' $i; i=$((i+1)); done > outputs/run.msg\n"
      "printf ' ERROR: population file CA.pop not found\\r\\n' >> outputs/run.msg\n"
      "echo 'model: reading the population files' >&2\n"
      "echo 'model: CA.pop: No such file or directory' >&2\n"
      "exit 3\n");
  gui->MnuRun->trigger();
  ASSERT_EQ(host.messages.size(), 1u);
  const std::string& m = host.messages[0];
  EXPECT_EQ(m.rfind("The core model run failed.\n\nIt ended with exit status 3.", 0), 0u) << m;
  EXPECT_NE(m.find("Last lines of the model's error output:\n"
                   "    model: reading the population files\n"
                   "    model: CA.pop: No such file or directory"),
            std::string::npos)
      << m;
  // The message file's last eight lines, the error last.
  EXPECT_NE(m.find(":\n    step 14\n"), std::string::npos) << m;
  EXPECT_EQ(m.find("step 13"), std::string::npos) << m;
  EXPECT_NE(m.find("    step 20\n     ERROR: population file CA.pop not found"), std::string::npos)
      << m;
  EXPECT_NE(m.find("The whole error output is in " + env.home + "/model-stderr.txt"),
            std::string::npos);
  EXPECT_EQ(read_file(env.home + "/model-stderr.txt"),
            "model: reading the population files\nmodel: CA.pop: No such file or directory\n");
  EXPECT_EQ(run_status(), "Run of base.opt failed after 0:ss: exit status 3.");
  EXPECT_TRUE(gui->MnuRun->isEnabled());
}

TEST_F(VisibleRun, AMessageFileLeftAsItWasIsAFailure) {
  write_file(env.model_dir + "/outputs/run.msg", "an old run\r\n");
  fs::last_write_time(env.model_dir + "/outputs/run.msg",
                      fs::file_time_type::clock::now() - std::chrono::hours(2));
  model_script("exit 0\n");
  gui->MnuRun->trigger();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].rfind("The core model run failed.\n\nIt did not update the message "
                                   "file " +
                                       env.model_dir + "/outputs/run.msg.",
                                   0),
            0u)
      << host.messages[0];
  EXPECT_NE(host.messages[0].find("    an old run"), std::string::npos);
  EXPECT_EQ(run_status(), "Run of base.opt failed after 0:ss: no new message file.");
}

TEST_F(VisibleRun, ACompletedRunSaysSo) {
  model_script("printf 'Normal completion.\\r\\n' > outputs/run.msg\n");
  gui->MnuRun->trigger();
  EXPECT_TRUE(host.messages.empty()) << host.messages[0];
  EXPECT_EQ(run_status(), "Run of base.opt ended normally after 0:ss (exit status 0).");
  EXPECT_FALSE(gui->StopRun->isVisible());
}

}  // namespace
}  // namespace cv::test
