// Core models that misbehave: one that never ends, one that crashes, one
// that ends at once (also leaving a child of its own behind) and one that
// writes a huge message file. The run waits while events keep being
// processed, ends its wait when the model has ended however it ended, and
// shows the status right afterwards; Exit during the wait ends the program
// and leaves the model running.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/host.h"
#include "shell/model_run.h"
#include "state/scenario.h"
#include "state/services.h"
#include "support/child_process.h"
#include "support/fake_reports_db.h"
#include "support/process_host.h"
#include "support/scratch_dir.h"

namespace cv::test {
namespace {

class StatusShell : public ShellHooks {
 public:
  void show_status() override {
    ++shown;
    if (on_status) on_status();
  }
  int shown = 0;
  std::function<void()> on_status;
};

// A host that really starts the model and lets a test act from inside the
// wait, as a user choosing a command while the model runs.
class EventHost : public ProcessHost {
 public:
  void process_events() override {
    ProcessHost::process_events();
    if (during_events) during_events();
  }
  std::function<void()> during_events;
};

bool alive(long long pid) {
  int status;
  return ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG) == 0;
}

class MisbehavingModel : public ::testing::Test {
 protected:
  MisbehavingModel()
      : home(scratch.make_dir("home")),
        model(scratch.make_dir("model")),
        sv{state, host, db, shell} {
    host.program_directory = home;
    host.log.start_recording();
    state.model_dir = model;
    state.model_exe = "core";
    state.opt_dir = model;
    state.opt_file = "run.opt";
    state.host_version = direct_start_version;
    write_file(model + "/run.opt", "/OPTIONS/\r\n/END/\r\n");
    ::chdir(home.c_str());
  }

  void model_script(const std::string& body) { write_script(model + "/core", body); }

  // Runs the model; the time it took in seconds.
  double run() {
    auto t0 = std::chrono::steady_clock::now();
    run_model(sv, [] {});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }

  // After the run: the status was shown once, right after the wait, with
  // the normal pointer and the program's directory back, and nothing
  // reported as a failure.
  void expect_ended_normally() {
    EXPECT_EQ(shell.shown, 1);
    EXPECT_EQ(host.busy_depth, 0);
    EXPECT_EQ(host.current_dir(), home);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
    EXPECT_TRUE(host.log_lines().empty());
  }

  ScratchDir scratch{"cvmisbehave"};
  std::string home, model;
  Scenario state;
  EventHost host;
  FakeReportsDb db;
  StatusShell shell;
  Services sv;
};

TEST_F(MisbehavingModel, ExitDuringANeverEndingRunEndsTheProgramAndLeavesTheModelRunning) {
  model_script("exec sleep 600\n");
  int events = 0;
  host.during_events = [&] {
    // The window keeps handling events; after a while the user chooses Exit.
    if (++events == 20) fini(host);
  };

  EXPECT_THROW(run(), ProcessEnded);

  EXPECT_EQ(events, 20);
  EXPECT_GE(host.running_polls, 19);
  ASSERT_NE(host.last_pid, 0);
  EXPECT_TRUE(alive(host.last_pid)) << "Exit must not end the model";
  EXPECT_EQ(shell.shown, 0);
  EXPECT_EQ(host.log_lines(), (std::vector<std::string>{"Ending run", std::string(28, '*')}));
  ::kill(static_cast<pid_t>(host.last_pid), SIGKILL);  // the destructor reaps it
}

TEST_F(MisbehavingModel, AHangingModelEndedFromOutsideEndsTheWaitNormally) {
  model_script("exec sleep 600\n");
  int events = 0;
  host.during_events = [&] {
    if (++events == 10) ::kill(static_cast<pid_t>(host.last_pid), SIGTERM);
  };
  run();
  EXPECT_GE(events, 10);
  EXPECT_EQ(host.exit_codes.at(host.last_pid), -1);
  expect_ended_normally();
}

TEST_F(MisbehavingModel, ACrashingModelEndsTheWaitAndTheStatusIsShown) {
  model_script("echo partial > partial.out\nkill -SEGV $$\n");
  int events_at_status = -1;
  shell.on_status = [&] { events_at_status = host.events_processed; };
  run();
  EXPECT_EQ(host.exit_codes.at(host.last_pid), -1);  // died of a signal
  EXPECT_EQ(events_at_status, host.events_processed);
  expect_ended_normally();
}

TEST_F(MisbehavingModel, AModelThatAbortsWithAnErrorStatusEndsTheWaitNormally) {
  model_script("exit 255\n");
  run();
  EXPECT_EQ(host.exit_codes.at(host.last_pid), 255);
  expect_ended_normally();
}

TEST_F(MisbehavingModel, AModelThatExitsAtOnceButLeavesAChildRunningDoesNotKeepTheWaitGoing) {
  // The child keeps the model's standard streams open; the wait is for the
  // model itself only.
  model_script("sleep 600 &\necho $! > child.pid\nexit 0\n");
  double seconds = run();
  EXPECT_LT(seconds, 60.0);
  expect_ended_normally();
  std::string child = read_file(model + "/child.pid");
  if (!child.empty()) ::kill(std::stoi(child), SIGKILL);
}

TEST_F(MisbehavingModel, AHugeMessageFileIsNotReadByTheRun) {
  // 120 MB of messages; the run's memory must not grow with it.
  model_script("head -c 120000000 /dev/zero > run.msg\n");
  MemoryGrowth g = memory_growth_in_child([&] {
    run();
    return std::to_string(shell.shown) + " " + std::to_string(host.messages.size());
  });
  EXPECT_EQ(std::filesystem::file_size(model + "/run.msg"), 120000000u);
  EXPECT_EQ(g.result, "1 0");  // status shown once, no message
  EXPECT_GE(g.kib, 0);
  EXPECT_LT(g.kib, 40 * 1024);
}

}  // namespace
}  // namespace cv::test
