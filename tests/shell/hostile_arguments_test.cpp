// Paths and names with blanks, quotes, ";", "$(...)", backticks, "&", "|",
// newlines and leading dashes reach the programs the main window starts
// (the core model, the text editor and the database program) each as
// exactly one argument: a recording stand-in program writes down the
// arguments it received, and nothing in them is run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "shell/model_run.h"
#include "shell/reports_command.h"
#include "support/gui/shell_env.h"
#include "support/gui/window_host.h"

namespace cv::test {
namespace {

namespace fs = std::filesystem;

// A directory name that a shell would split, expand and run.
const std::string odd = "it's \"odd\"; $(touch ran1) `touch ran2` & | -x\nline";

// Records its arguments, NUL-separated, into $CVGUI_RECORD.
const char* const recorder =
    "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$CVGUI_RECORD.tmp\"\n"
    "mv \"$CVGUI_RECORD.tmp\" \"$CVGUI_RECORD\"\n";

std::vector<std::string> split_nul(const std::string& bytes) {
  std::vector<std::string> args;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\0', at);
    args.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  return args;
}

class HostileArguments : public ::testing::Test {
 protected:
  HostileArguments() : host(HostDirs{env.home, env.home}) {
    record = env.root.path() + "/record.bin";
    ::setenv("CVGUI_RECORD", record.c_str(), 1);
    odd_dir = env.root.make_dir(odd);
    write_script(odd_dir + "/-recorder 'x'", recorder);
    env.write_ini();
    gui = std::make_unique<CVGui>(state, host, db, chooser);
    gui->startup();
    host.messages.clear();
  }
  ~HostileArguments() override {
    ::unsetenv("CVGUI_RECORD");
    ::unsetenv("CVGUI_EDITOR");
    gui.reset();
    process_deferred_deletes();
  }

  // The arguments the stand-in received (it runs detached: wait for it).
  std::vector<std::string> recorded() {
    for (int i = 0; i < 500 && !fs::exists(record); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return split_nul(read_file(record));
  }
  // CVGUI_EDITOR is a command line (words, double quotes): the recorder at a
  // path with a blank.
  void use_recording_editor() {
    write_script(env.root.path() + "/editor recorder", recorder);
    ::setenv("CVGUI_EDITOR", ("\"" + env.root.path() + "/editor recorder\"").c_str(), 1);
  }
  void expect_nothing_ran() {
    for (const std::string& dir : {env.home, env.model_dir, odd_dir, env.root.path()})
      for (const char* f : {"/ran1", "/ran2"}) EXPECT_FALSE(fs::exists(dir + f)) << dir + f;
  }

  ShellEnv env;
  WindowHost host;
  ScriptedChooser chooser;
  FakeReportsDb db;
  Scenario state;
  std::unique_ptr<CVGui> gui;
  std::string record, odd_dir;
};

TEST_F(HostileArguments, TheCoreModelGetsTheOptionFileAsOneArgument) {
  write_script(env.model_exe_path, recorder);
  state.opt_dir = odd_dir;
  state.opt_file = "-run; rm -rf x.opt";
  write_file(odd_dir + "/" + state.opt_file, shell_option_text());
  run_model(gui->services(), [this] { gui->Update_DefaultOption_File(); });
  // The recorder writes no message file, which is what is reported.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(
      host.messages[0].rfind("The core model run failed.\n\nIt did not write the message file", 0),
      0u)
      << host.messages[0];
  EXPECT_EQ(recorded(), std::vector<std::string>{odd_dir + "/-run; rm -rf x.opt"});
  expect_nothing_ran();
}

TEST_F(HostileArguments, TheEditorGetsTheMessageFileAsOneArgument) {
  use_recording_editor();
  state.msg_file_dir = odd_dir;
  state.msg_file_name = "-run `id`.MSG";
  write_file(odd_dir + "/-run `id`.MSG", "messages");
  gui->view_message_file();
  EXPECT_TRUE(host.messages.empty()) << host.messages[0];
  EXPECT_EQ(recorded(), std::vector<std::string>{odd_dir + "/-run `id`.MSG"});
  expect_nothing_ran();
}

TEST_F(HostileArguments, TheEditorGetsTheOptionFileAsOneArgument) {
  use_recording_editor();
  state.model_dir = odd_dir;
  state.opt_file = "$(touch ran1).opt";
  gui->edit_option_file();
  EXPECT_EQ(recorded(), std::vector<std::string>{odd_dir + "/$(touch ran1).opt"});
  expect_nothing_ran();
}

TEST_F(HostileArguments, TheDatabaseProgramGetsEachPathAsOneArgument) {
  state.access_exe = odd_dir + "/-recorder 'x'";
  state.model_dir = odd_dir;
  fs::create_directory(odd_dir + "/reports");
  reports_command(state, host);
  EXPECT_TRUE(host.messages.empty()) << host.messages[0];
  EXPECT_EQ(recorded(), (std::vector<std::string>{odd_dir + "/reports/reports.mdb", "/ini",
                                                  odd_dir + "/reports/calvane.ini"}));
  expect_nothing_ran();
}

}  // namespace
}  // namespace cv::test
