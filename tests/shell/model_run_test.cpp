/*
 * Checks how run_model saves the options, starts the core model, waits for it and shows the
 * status, and what it reports when a step fails. A fixture shared by the suites builds the
 * directories, the scenario and the services, and its run() passes in a save step that is counted
 * and can be made to fail. Most tests use a recording host, which notes the start instead of
 * launching anything and answers the wait from a preset number of checks. The host version chooses
 * between a direct start and a start through a command file. The last tests launch real programs.
 */
#include "shell/model_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "base/errors.h"
#include "base/text.h"
#include "state/scenario.h"
#include "state/services.h"
#include "support/fake_reports_db.h"
#include "support/process_host.h"
#include "support/recording_host.h"
#include "support/scratch_dir.h"

namespace cv::test {
namespace {

namespace fs = std::filesystem;

// The main window's hooks as the model run sees them.
class RecordingShell : public ShellHooks {
 public:
  void select_option_file() override {}
  void show_status() override {
    ++status_shown;
    // Called from inside the run, so a test can note the host's state at the very moment the
    // status is shown.
    if (on_status) on_status();
  }
  void set_caption(const std::string&) override {}
  int status_shown = 0;
  std::function<void()> on_status;
};

// A RecordingHost that also notes the current directory whenever the run
// asks whether the model is still running.
class WaitWatchingHost : public RecordingHost {
 public:
  bool is_running(long long pid) override {
    // Noted before the answer is known, so the last check, which finds the model ended, is
    // recorded too. Both lists grow together, one entry for each check.
    dirs_while_waiting.push_back(current_dir());
    busy_while_waiting.push_back(busy_depth);
    return RecordingHost::is_running(pid);
  }
  // Runs once, from the next processing of events: a command chosen while
  // the model runs.
  void process_events() override {
    RecordingHost::process_events();
    if (auto f = std::move(during_events)) {
      // Cleared before the call, because the handler may start another run that processes events
      // itself; a handler still in place would then start runs without end. A moved-from
      // std::function has no specified content, hence the explicit reset.
      during_events = nullptr;
      f();
    }
  }
  std::vector<std::string> dirs_while_waiting;
  std::vector<int> busy_while_waiting;
  std::function<void()> during_events;
};

// The host type is the parameter, so the same setup serves recorded and real starts. It does not
// derive from a gtest class itself, which lets a suite add either Test or TestWithParam.
template <class H>
class ModelRunFixture {
 protected:
  ModelRunFixture()
      : home(scratch.make_dir("home")),
        model(scratch.make_dir("Model Dir")),
        options(scratch.make_dir("Scenarios")),
        sv{state, host, db, shell} {
    // The process also starts out in this directory, so a test can tell whether the run came back
    // from the model directory.
    host.program_directory = home;
    state.model_dir = model;
    // Capitals here and a blank in the other names make it visible where a text is put in lower
    // case and whether a path stays in one piece.
    state.model_exe = "Calvane.EXE";
    state.opt_dir = options;
    state.opt_file = "Base Case.OPT";
    // Selects the direct start; tests of the command-file form overwrite it before they run.
    state.host_version = direct_start_version;
    write_file(options + "/Base Case.OPT", "/OPTIONS/\r\n/END/\r\n");
    ::chdir(home.c_str());
  }

  void run() {
    run_model(sv, [this] {
      // Counted before the possible throw, so a failed save counts as well.
      ++saves;
      if (save_failure) throw HostError(save_failure);
    });
  }

  ScratchDir scratch;
  std::string home, model, options;
  Scenario state;
  H host;
  FakeReportsDb db;
  RecordingShell shell;
  // Declared after state, host, db and shell, which its initializer uses, because members are
  // built in the order of their declaration.
  Services sv;
  int saves = 0;
  // Zero lets the save succeed; any other value is thrown as the error number.
  int save_failure = 0;
};

class ModelRun : public ModelRunFixture<WaitWatchingHost>, public ::testing::Test {};

TEST_F(ModelRun, DirectFormStartsTheExecutableWithTheOptionFileInTheModelDirectory) {
  // The model counts as running for three checks and as ended at the fourth, which gives the four
  // entries expected below.
  host.running_checks = 3;
  // The direct start must not touch a command file left by an earlier run.
  write_file(model + "/calvane.bat", "left alone\r\n");
  int events_at_status = -1;
  shell.on_status = [&] { events_at_status = host.events_processed; };

  run();

  EXPECT_EQ(saves, 1);
  ASSERT_EQ(host.started.size(), 1u);
  EXPECT_EQ(host.started[0].program, model + "/Calvane.EXE");
  // One argument in spite of the blank in the name: the path is handed over as a list element, not
  // as part of a command line.
  EXPECT_EQ(host.started[0].args, std::vector<std::string>{options + "/Base Case.OPT"});
  EXPECT_EQ(host.started[0].working_dir, model);
  EXPECT_EQ(read_file(model + "/calvane.bat"), "left alone\r\n");
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.log_lines().empty());

  // Events are processed before each of the four checks; the status is
  // shown after the last one, with the normal pointer back.
  EXPECT_EQ(host.dirs_while_waiting, std::vector<std::string>(4, model));
  EXPECT_EQ(host.busy_while_waiting, std::vector<int>(4, 1));
  // No events are processed between the last check and the status, so the count is still 4.
  EXPECT_EQ(events_at_status, 4);
  EXPECT_EQ(shell.status_shown, 1);
  EXPECT_EQ(host.busy_depth, 0);
  EXPECT_EQ(host.current_dir(), home);
}

TEST_F(ModelRun, AModelThatEndsAtOnceLeavesTheWaitAfterTheFirstCheck) {
  run();
  EXPECT_EQ(host.dirs_while_waiting.size(), 1u);
  EXPECT_EQ(host.events_processed, 1);
  EXPECT_EQ(shell.status_shown, 1);
}

TEST_F(ModelRun, ARunChosenDuringTheWaitRunsInsideIt) {
  // The second Run saves again, starts a second model and waits for it;
  // the first wait goes on only afterwards.
  host.running_checks = 2;
  std::vector<int> starts_at_status;
  shell.on_status = [&] { starts_at_status.push_back(static_cast<int>(host.started.size())); };
  host.during_events = [&] { run(); };

  run();

  EXPECT_EQ(saves, 2);
  EXPECT_EQ(host.started.size(), 2u);
  // The inner run shows its status first, when two models have been started, and the outer one
  // follows with the same count. Without nesting the first entry would be 1.
  EXPECT_EQ(starts_at_status, (std::vector<int>{2, 2}));
  EXPECT_EQ(host.busy_depth, 0);
  EXPECT_EQ(host.current_dir(), home);
}

TEST_F(ModelRun, AnExecutableThatCannotBeStartedIsReportedInLowerCaseAndLoggedAsBuilt) {
  host.start_failure = err::file_not_found;
  run();

  // The log keeps this text as it was built, while the message shows it in lower case.
  const std::string command = model + "/Calvane.EXE " + options + "/Base Case.OPT";
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Problem starting Core Model\n\nCommand string: " + lower(command) +
                "\n\nMake sure the Core model executable exists and is in the correct path.");
  EXPECT_EQ(host.messages[0].kind, MsgKind::Exclamation);
  EXPECT_EQ(host.messages[0].title, "US ZTA CALVANE MODEL");
  EXPECT_EQ(
      host.log_lines(),
      std::vector<std::string>{"Problem running file error number 53 command string " + command});
  EXPECT_EQ(shell.status_shown, 0);
  EXPECT_EQ(host.busy_depth, 0);
  EXPECT_EQ(host.current_dir(), home);
}

TEST_F(ModelRun, OverflowIsLoggedWithoutAMessage) {
  host.start_failure = err::overflow;
  run();
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(host.log_lines().size(), 1u);
  // rfind with position 0 can match only at the start, so this checks the beginning and leaves the
  // paths out.
  EXPECT_EQ(host.log_lines()[0].rfind("Problem running file error number 6 command string ", 0),
            0u);
  EXPECT_EQ(shell.status_shown, 0);
}

TEST_F(ModelRun, AFailedSaveEndsTheCommandBeforeTheModelStarts) {
  save_failure = err::permission_denied;
  run();
  EXPECT_TRUE(host.started.empty());
  // The logged number is 0 and not the code that the save threw; the reason appears in the message
  // instead.
  EXPECT_EQ(host.log_lines(), std::vector<std::string>{"Cancelled error  0 "});
  EXPECT_EQ(host.message_texts(),
            std::vector<std::string>{"Error: Cannot save file: Permission denied"});
  EXPECT_EQ(host.messages[0].kind, MsgKind::Plain);
  EXPECT_EQ(shell.status_shown, 0);
  EXPECT_EQ(host.busy_depth, 0);
  EXPECT_EQ(host.current_dir(), home);
}

TEST_F(ModelRun, AMissingModelDirectoryIsReportedAsAStartFailure) {
  // This directory is never created, so the run fails with error 76 before anything is started.
  state.model_dir = scratch.path() + "/gone";
  run();
  EXPECT_TRUE(host.started.empty());
  ASSERT_EQ(host.log_lines().size(), 1u);
  EXPECT_EQ(host.log_lines()[0], "Problem running file error number 76 command string " +
                                     state.model_dir + "/Calvane.EXE " + options +
                                     "/Base Case.OPT");
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.current_dir(), home);
}

// --- The command-file form, for every host version other than 95.

class CommandFileForm : public ModelRunFixture<WaitWatchingHost>,
                        public ::testing::TestWithParam<long> {};

TEST_P(CommandFileForm, WritesTheTwoLinesAndStartsTheProgramInformationFile) {
  state.host_version = GetParam();
  // Older content must be replaced, not added to.
  write_file(model + "/calvane.bat", "an older command file\r\nwith more\r\nlines\r\n");

  run();

  EXPECT_EQ(read_file(model + "/calvane.bat"),
            "CD " + model + "\r\nCalvane.EXE " + options + "/Base Case.OPT\r\n");
  ASSERT_EQ(host.started.size(), 1u);
  // The started file gets no arguments; the option file reaches the model through the second line
  // of the command file.
  EXPECT_EQ(host.started[0].program, model + "/calvane.pif");
  EXPECT_TRUE(host.started[0].args.empty());
  EXPECT_EQ(host.started[0].working_dir, model);
  EXPECT_EQ(shell.status_shown, 1);

  // The next run rewrites it for the option file of that run.
  state.opt_file = "other.opt";
  // The new name is four characters shorter than Base Case.OPT, so a rewrite that did not cut the
  // file would leave old text at its end.
  run();
  EXPECT_EQ(read_file(model + "/calvane.bat"),
            "CD " + model + "\r\nCalvane.EXE " + options + "/other.opt\r\n");
}

// The values all lie below 95, with 94 right next to it.
INSTANTIATE_TEST_SUITE_P(HostVersions, CommandFileForm, ::testing::Values(0L, 3L, 10L, 94L));

TEST_F(ModelRun, ACommandFileThatCannotBeWrittenIsAStartFailure) {
  state.host_version = 10;
  // A folder where the command file goes: "Path/File access error".
  fs::create_directory(model + "/calvane.bat");
  run();
  EXPECT_TRUE(host.started.empty());
  EXPECT_EQ(
      host.log_lines(),
      std::vector<std::string>{"Problem running file error number 75 command string calvane.pif"});
  EXPECT_EQ(host.message_texts().size(), 1u);
  EXPECT_EQ(shell.status_shown, 0);
}

TEST(ModelCommand, WindowsStyleDirectoriesAreJoinedWithBackslashes) {
  Scenario s;
  s.model_dir = "Q:\\CALVANE";
  s.model_exe = "CALVANE.EXE";
  s.opt_dir = "Q:\\RUNS";
  s.opt_file = "Base.OPT";
  s.host_version = direct_start_version;
  // The separator passed in is a slash, yet the parts are joined with backslashes, as the
  // directories themselves are written.
  EXPECT_EQ(build_model_command(s, "/").text, "Q:\\CALVANE\\CALVANE.EXE Q:\\RUNS\\Base.OPT");
  EXPECT_EQ(command_file_text(s), "CD Q:\\CALVANE\r\nCALVANE.EXE Q:\\RUNS\\Base.OPT\r\n");
}

// --- A real program started through a real host.

class RealModelRun : public ModelRunFixture<ProcessHost>, public ::testing::Test {};

TEST_F(RealModelRun, PathsWithBlanksQuotesAndSemicolonsReachTheModelAsOneArgument) {
  const std::string odd = scratch.make_dir("it's \"a\"; run $HOME & `x`");
  state.opt_dir = odd;
  state.opt_file = "my scenario;1.opt";
  write_file(odd + "/my scenario;1.opt", "/OPTIONS/\r\n/END/\r\n");
  state.model_exe = "record model";
  // Records its arguments, NUL-separated, and its working directory; takes
  // a moment so the wait polls.
  write_script(model + "/record model",
               "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > args.bin\n"
               "pwd > cwd.txt\nsleep 0.3\nexit 3\n");

  run();

  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  // The script ends each argument with a NUL, so a single one at the very end proves a single
  // argument; a path split at its blanks would show more. The byte is built by count because a
  // "\0" literal would be taken as an empty string.
  EXPECT_EQ(read_file(model + "/args.bin"), odd + "/my scenario;1.opt" + std::string(1, '\0'));
  EXPECT_EQ(read_file(model + "/cwd.txt"), model + "\n");
  EXPECT_GT(host.running_polls, 0);
  // Events are processed before every check, and the check that finds the model ended is not among
  // the running polls: 5 polls go with 6 rounds of events.
  EXPECT_EQ(host.events_processed, host.running_polls + 1);
  EXPECT_EQ(shell.status_shown, 1);
  EXPECT_EQ(host.current_dir(), home);
}

TEST_F(RealModelRun, AMissingExecutableIsReported) {
  run();
  ASSERT_EQ(host.log_lines().size(), 1u);
  // The real host gives the same number, 53, that the recording host was told to fail with above.
  EXPECT_EQ(host.log_lines()[0], "Problem running file error number 53 command string " + model +
                                     "/Calvane.EXE " + options + "/Base Case.OPT");
}

}  // namespace
}  // namespace cv::test
