/*
 * Runs the reports command on a model folder in a scratch directory and checks what reaches the
 * host: the program, its arguments, its working directory, the messages and the log. One fixture
 * template fills in the scenario's model directory and database program, from which the command
 * line is built. Most tests use a recording host, where a planted error number makes the start
 * fail. The last test starts a real shell script and compares the bytes it was given.
 */
#include "shell/reports_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/text.h"
#include "state/scenario.h"
#include "support/process_host.h"
#include "support/recording_host.h"
#include "support/scratch_dir.h"

namespace cv::test {
namespace {

// The host type is a parameter so that the recording and the real host share the same folders and
// scenario. The template has no test base of its own; each class below adds ::testing::Test.
template <class H>
class ReportsFixture {
 protected:
  ReportsFixture() : home(scratch.make_dir("home")), model(scratch.make_dir("Calvane Model")) {
    reports = scratch.make_dir("Calvane Model/reports");
    host.program_directory = home;
    ::chdir(home.c_str());
    state.model_dir = model;
    // Nothing creates this file. The recording host's tests only compare the path, and the test
    // with a real process puts its own script in its place.
    state.access_exe = scratch.path() + "/Office/MSACCESS.EXE";
  }
  // Must stay ahead of the strings: members are built in declaration order, and home and model
  // call scratch.make_dir.
  ScratchDir scratch;
  std::string home, model, reports;
  Scenario state;
  H host;
};

class Reports : public ReportsFixture<RecordingHost>, public ::testing::Test {};

TEST_F(Reports, StartsTheDatabaseProgramOnTheReportsDatabaseInTheReportsDirectory) {
  reports_command(state, host);

  ASSERT_EQ(host.started.size(), 1u);
  EXPECT_EQ(host.started[0].program, state.access_exe);
  // Separate arguments rather than one joined text: the folder "Calvane Model" holds a blank that
  // would split an unquoted command line.
  EXPECT_EQ(host.started[0].args,
            (std::vector<std::string>{reports + "/reports.mdb", "/ini", reports + "/calvane.ini"}));
  EXPECT_EQ(host.started[0].working_dir, reports);
  EXPECT_EQ(host.current_dir(), reports);  // left there
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.busy_depth, 0);
}

TEST_F(Reports, TwoCommandsStartTwoCopies) {
  reports_command(state, host);
  reports_command(state, host);
  EXPECT_EQ(host.started.size(), 2u);
}

TEST_F(Reports, AProgramThatCannotBeStartedIsReportedWithTheCommandInLowerCaseAndNotLogged) {
  host.start_failure = err::file_not_found;
  reports_command(state, host);

  // The message shows the command joined with plain blanks, and lower() is applied to the whole of
  // it, folders included.
  const std::string command =
      state.access_exe + " " + reports + "/reports.mdb /ini " + reports + "/calvane.ini";
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Problem starting the Reporting Utility\nCommand string: \n\n" + lower(command) +
                "\n\nMake sure all of the compenents exist and are in the correct path.");
  EXPECT_EQ(host.messages[0].kind, MsgKind::Exclamation);
  EXPECT_EQ(host.messages[0].title, "US ZTA CALVANE MODEL");
  EXPECT_TRUE(host.log_lines().empty());
  // The directory change comes before the start and is not undone when the start fails.
  EXPECT_EQ(host.current_dir(), reports);
}

TEST_F(Reports, OverflowIsIgnored) {
  host.start_failure = err::overflow;
  reports_command(state, host);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.log_lines().empty());
}

// The separator follows the model directory's style: Q:\CALVANE gives
// Q:\CALVANE\reports\reports.mdb, while the scratch paths above get slashes.
TEST(ReportsCommandLine, WindowsStyleModelDirectoryIsJoinedWithBackslashes) {
  Scenario s;
  s.model_dir = "Q:\\CALVANE";
  s.access_exe = "Q:\\MSOFFICE\\ACCESS\\MSACCESS.EXE";
  EXPECT_EQ(build_reports_command(s).text,
            "Q:\\MSOFFICE\\ACCESS\\MSACCESS.EXE Q:\\CALVANE\\reports\\reports.mdb /ini "
            "Q:\\CALVANE\\reports\\calvane.ini");
}

class RealReports : public ReportsFixture<ProcessHost>, public ::testing::Test {};

TEST_F(RealReports, PathsWithBlanksQuotesAndSemicolonsReachTheProgramIntact) {
  const std::string odd = scratch.make_dir("Bob's \"db\"; tools");
  state.access_exe = odd + "/show db;x";
  // The script ends each argument with a NUL byte, so blanks or quotes inside one cannot be taken
  // for a border. Writing to $(pwd) also proves the working directory.
  write_script(state.access_exe,
               "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$(pwd)/args.bin\"\n");

  reports_command(state, host);
  ASSERT_EQ(host.started.size(), 1u);
  // The script is a process of its own, so its output is complete only after this wait.
  EXPECT_EQ(host.wait_last(), 0);
  EXPECT_TRUE(host.messages.empty());
  // std::string(1, '\0') is needed because the literal "\0" would be read as an empty C string.
  EXPECT_EQ(read_file(reports + "/args.bin"), reports + "/reports.mdb" + std::string(1, '\0') +
                                                  "/ini" + std::string(1, '\0') + reports +
                                                  "/calvane.ini" + std::string(1, '\0'));
}

}  // namespace
}  // namespace cv::test
