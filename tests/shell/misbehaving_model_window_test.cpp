// Misbehaving core models run from the main window on the desktop host,
// which really starts them (detached) and processes window events while it
// waits. A model that never ends: the window keeps handling events and Exit
// ends the program with the model still running. One that crashes, one
// that ends at once and one that writes a huge message file: the wait ends
// and the status display shows the files right afterwards.
#include <gtest/gtest.h>
#include <signal.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "base/text.h"
#include "shell/model_run.h"
#include "shell/status_text.h"
#include "support/child_process.h"
#include "support/gui/shell_env.h"
#include "support/gui/window_host.h"

namespace cv::test {
namespace {

namespace fs = std::filesystem;

bool pid_alive(pid_t pid) {
  return pid > 0 && ::kill(pid, 0) == 0;
}

class MisbehavingModelWindow : public ::testing::Test {
 protected:
  MisbehavingModelWindow() : host(HostDirs{env.home, env.home}) {
    env.write_ini();
    gui = std::make_unique<CVGui>(state, host, db, chooser);
    gui->startup();
    host.messages.clear();
  }
  ~MisbehavingModelWindow() override {
    gui.reset();
    process_deferred_deletes();
  }

  void model_script(const std::string& body) { write_script(env.model_exe_path, body); }
  // Model > Run, as its menu item runs it.
  void run() {
    run_model(gui->services(), [this] { gui->Update_DefaultOption_File(); });
  }
  std::string status() const { return gui->VerLbl->text().toStdString(); }
  std::string message_line() const {
    std::string s = status();
    size_t a = s.find('\n') + 1;
    return s.substr(a, s.find('\n', a) - a);
  }

  ShellEnv env;
  WindowHost host;
  ScriptedChooser chooser;
  FakeReportsDb db;
  Scenario state;
  std::unique_ptr<CVGui> gui;
};

TEST_F(MisbehavingModelWindow, ExitWhileANeverEndingModelRunsLeavesTheModelRunning) {
  model_script("echo $$ > model.pid\nexec sleep 600\n");
  bool timer_fired = false;
  QTimer::singleShot(100, [&] { timer_fired = true; });
  // Events keep coming, as they do while a user works in the window.
  QTimer ticks;
  ticks.start(5);
  pid_t model = 0;
  host.during_events = [&] {
    if (!model && fs::exists(env.model_dir + "/model.pid"))
      model = std::stoi("0" + read_file(env.model_dir + "/model.pid"));
    // The window handles its events during the wait; then the user
    // chooses File > Exit.
    if (timer_fired && model && host.events > 10) gui->Fini();
  };
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_THROW(run(), ProcessEnded);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60));

  EXPECT_TRUE(timer_fired) << "window events were not handled during the wait";
  ASSERT_TRUE(pid_alive(model)) << "Exit ended the model";
  auto log = env.log_lines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "Ending run");
  EXPECT_EQ(log.back(), std::string(28, '*'));
  ::kill(model, SIGKILL);
}

TEST_F(MisbehavingModelWindow, ACrashingModelEndsTheWaitAndTheStatusShowsWhatItWrote) {
  model_script("printf 'partial' > outputs/run.msg\nkill -SEGV $$\n");
  ASSERT_FALSE(gui->View_Msg->isEnabled());
  run();
  // Reported as a failure, with what the model wrote before it crashed.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].rfind(
                "The core model run failed.\n\nIt was ended by signal 11 (Segmentation fault).", 0),
            0u)
      << host.messages[0];
  EXPECT_NE(host.messages[0].find("\n    partial"), std::string::npos) << host.messages[0];
  EXPECT_EQ(status(), build_status_text(state, host).text);
  EXPECT_EQ(message_line().rfind("Current Message File     : run.msg ", 0), 0u) << message_line();
  EXPECT_NE(message_line().find(" 7 bytes "), std::string::npos) << message_line();
  EXPECT_TRUE(gui->View_Msg->isEnabled());
}

TEST_F(MisbehavingModelWindow, AModelThatEndsAtOnceLeavesTheStatusWithoutFiles) {
  model_script("exit 0\n");
  run();
  // An end without a message file is a failed run, and said so.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0],
            "The core model run failed.\n\nIt did not write the message file " + env.model_dir +
                "/outputs/run.msg.\n\nThe model wrote nothing on its error output.\n\nThe "
                "whole error output is in " +
                env.home + "/model-stderr.txt");
  EXPECT_EQ(message_line(), "Current Message File     : run.msg");
  EXPECT_FALSE(gui->View_Msg->isEnabled());
}

TEST_F(MisbehavingModelWindow, AHugeMessageFileIsShownWithoutDetailsAndNeverRead) {
  model_script("head -c 150000000 /dev/zero > outputs/run.msg\n");
  // The run and the status display in a child, whose memory growth is its own.
  MemoryGrowth g = memory_growth_in_child([&] {
    run();
    return message_line() + "|" + (gui->View_Msg->isEnabled() ? "shown" : "hidden") + "|" +
           std::to_string(host.messages.size());
  });
  ASSERT_GE(g.kib, 0) << "the run died";
  EXPECT_EQ(fs::file_size(env.model_dir + "/outputs/run.msg"), 150000000u);
  // A size of nine digits leaves no room for the details.
  EXPECT_EQ(g.result, "Current Message File     : run.msg|shown|0");
  EXPECT_LT(g.kib, 40 * 1024) << "the message file was read into memory";
}

}  // namespace
}  // namespace cv::test
