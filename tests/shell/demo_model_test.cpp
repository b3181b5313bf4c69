// The demo stand-in model, laid out as the demo lays it out and started by
// the model run through a host that really starts programs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/qt/qt_host.h"
#include "shell/model_run.h"
#include "state/scenario.h"
#include "state/services.h"
#include "support/demo_layout.h"
#include "support/fake_reports_db.h"
#include "support/process_host.h"
#include "support/scratch_dir.h"

#ifdef DEMO_MODEL_EXE

namespace cv::test {
namespace {

// Stands in for the main window and counts the status updates, so that a test can require exactly
// one for a run.
class NoShell : public ShellHooks {
 public:
  void show_status() override { ++status_shown; }
  int status_shown = 0;
};

// Counts the lines that are neither empty nor start with an asterisk.
int count_data_rows(const std::string& text) {
  std::istringstream in(text);
  int rows = 0;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '*') ++rows;
  return rows;
}

// Each test lays out its own demo in a fresh scratch folder, so no output of an earlier test can
// be mistaken for its own.
class DemoModel : public ::testing::Test {
 protected:
  void SetUp() override {
    demo = scratch.path() + "/demo";
    ASSERT_TRUE(lay_out_demo(demo)) << "scripts/lay-out-demo " << demo;
    model = demo + "/model";
    ::setenv("CV_DEMO_MODEL_SECONDS", "0.3", 1);
    host.program_directory = demo;
    ::chdir(demo.c_str());
    state.model_dir = model;
    state.model_exe = "demo_model";
    state.opt_dir = model;
    state.opt_file = "demo.opt";
    // Selects the direct start of the model; the command file test sets 0 instead.
    state.host_version = direct_start_version;
  }
  // The environment belongs to the whole process, so the setting would otherwise reach later
  // tests.
  void TearDown() override { ::unsetenv("CV_DEMO_MODEL_SECONDS"); }

  void run() {
    run_model(sv, [] {});
  }

  // Members are built in this order and destroyed in reverse: the scratch folder outlasts the
  // rest, and sv comes last because it is made from the four objects above it.
  ScratchDir scratch;
  std::string demo, model;
  Scenario state;
  ProcessHost host;
  FakeReportsDb db;
  NoShell shell;
  Services sv{state, host, db, shell};
};

TEST_F(DemoModel, ARunWritesTheMessageAndOutputFilesOfTheRunFilesPacket) {
  // Shows that the message file read below comes from this run and not from the layout.
  ASSERT_FALSE(std::filesystem::exists(model + "/outputs/demo.msg"));
  run();

  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.exit_codes[host.last_pid], 0);
  EXPECT_GT(host.running_polls, 0);  // the wait saw it running
  EXPECT_EQ(shell.status_shown, 1);
  const std::string msg = read_file(model + "/outputs/demo.msg");
  EXPECT_NE(msg.find("Title 1              : Demo scenario: CA, NV and TX"), std::string::npos);
  EXPECT_NE(msg.find("Region entries       : 3"), std::string::npos);
  EXPECT_NE(msg.find("Allocation files     : 21 named, 21 found"), std::string::npos);
  // The text of the message file is printed on failure, which tells which file was missed.
  EXPECT_EQ(msg.find("not found"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Normal completion."), std::string::npos);
  EXPECT_NE(msg.find("Selected categories  : 7 equipment types"), std::string::npos);
  EXPECT_NE(msg.find("2270002036  Excavators, Diesel"), std::string::npos);
  // Three states, seven equipment types.
  EXPECT_EQ(count_data_rows(read_file(model + "/outputs/demo.out")), 21);
}

TEST_F(DemoModel, TheOutputIsTheSameForTheSameScenario) {
  run();
  const std::string first = read_file(model + "/outputs/demo.out");
  // Without the removal, a second run that wrote nothing would leave the first file in place and
  // still pass.
  std::filesystem::remove(model + "/outputs/demo.out");
  run();
  EXPECT_EQ(read_file(model + "/outputs/demo.out"), first);
}

TEST_F(DemoModel, TheCommandFileFormRunsTheModelThroughCalvanePif) {
  // An option file outside the model directory, in a folder with blanks.
  const std::string runs = scratch.make_dir("My Runs");
  // Both the folder and the file name hold a blank, so a path left unquoted on the way to the
  // model would be split.
  std::filesystem::copy_file(model + "/demo.opt", runs + "/demo run.opt");
  state.opt_dir = runs;
  state.opt_file = "demo run.opt";
  state.host_version = 0;

  run();

  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.exit_codes[host.last_pid], 0);
  // The full path in the message file proves that the name arrived in one piece.
  EXPECT_NE(read_file(model + "/outputs/demo.msg").find(runs + "/demo run.opt"), std::string::npos);
  EXPECT_EQ(count_data_rows(read_file(model + "/outputs/demo.out")), 21);
}

// The run files packet names the outputs. Without it the model must end with status 1 and write no
// message file.
TEST_F(DemoModel, AnOptionFileWithoutRunFilesEndsWithAFailureStatus) {
  write_file(model + "/bad.opt", "/OPTIONS/\r\n/END/\r\n");
  state.opt_file = "bad.opt";
  run();
  EXPECT_EQ(host.exit_codes[host.last_pid], 1);
  EXPECT_FALSE(std::filesystem::exists(model + "/outputs/demo.msg"));
}

// The desktop host: the model started detached from an argument list, the
// wait through real event processing.
TEST(DemoModelOnTheDesktopHost, RunsWithAnOptionFileWhosePathHoldsBlanksQuotesAndSemicolons) {
  ScratchDir scratch;
  const std::string demo = scratch.path() + "/demo";
  ASSERT_TRUE(lay_out_demo(demo)) << "scripts/lay-out-demo " << demo;
  // A shell would split or expand this name at its quotes, semicolon, dollar sign, backquotes and
  // ampersand. It arrives unchanged only as a single argument.
  const std::string odd = scratch.make_dir("Ann's \"runs\"; $HOME `id` & more");
  std::filesystem::copy_file(demo + "/model/demo.opt", odd + "/base case;1.opt");
  ::setenv("CV_DEMO_MODEL_SECONDS", "0.3", 1);

  QtHost host(HostDirs{demo, demo});
  Scenario state;
  state.model_dir = demo + "/model";
  state.model_exe = "demo_model";
  state.opt_dir = odd;
  state.opt_file = "base case;1.opt";
  state.host_version = direct_start_version;
  FakeReportsDb db;
  NoShell shell;
  Services sv{state, host, db, shell};
  run_model(sv, [] {});
  ::unsetenv("CV_DEMO_MODEL_SECONDS");

  // The run returned only once the model had finished its files.
  const std::string msg = read_file(demo + "/model/outputs/demo.msg");
  // The line end is part of the search, so a path with anything lost or added at its end fails.
  EXPECT_NE(msg.find("Option file          : " + odd + "/base case;1.opt\r\n"), std::string::npos)
      << msg;
  EXPECT_NE(msg.find("Normal completion."), std::string::npos);
  EXPECT_EQ(count_data_rows(read_file(demo + "/model/outputs/demo.out")), 21);
  EXPECT_EQ(shell.status_shown, 1);
  // The model works in its own folder, but the host's current directory must be the demo folder
  // once the run is over.
  EXPECT_EQ(host.current_dir(), demo);
}

}  // namespace
}  // namespace cv::test

#endif
