// Start-up: the configuration read and checked, or asked for at the first
// start; the log; the second-copy question; the starting option file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <filesystem>
#include <optional>

#include "base/errors.h"
#include "base/text.h"
#include "platform/file_chooser.h"
#include "shell/program.h"
#include "state/config.h"
#include "support/gui/shell_env.h"

namespace cv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// The tail of the message for a configured path that is not there; start-up puts the path in front
// of it.
const char* const fix_text = " does not exist. Correct cv-gui.ini and retry.";

// --- config_value

struct ConfigValueCase {
  // The line as it stands in cv-gui.ini, and the part of it that start-up takes.
  std::string line, value;
};

class ConfigValueTest : public ::testing::TestWithParam<ConfigValueCase> {};

TEST_P(ConfigValueTest, TakesTheTextBeforeTheFirstTabOrSpace) {
  EXPECT_EQ(config_value(GetParam().line), GetParam().value);
}

// Whichever separator comes first ends the value: "a\tb c" and "a b\tc" both give "a". A path with
// a blank is therefore cut, as "C:\MY MODEL" is to "C:\MY", and a line without a separator is
// taken whole.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigValueTest,
    ::testing::Values(ConfigValueCase{"/home/ann/model\t:model directory", "/home/ann/model"},
                      ConfigValueCase{"C:\\MY MODEL\t:model directory", "C:\\MY"},
                      ConfigValueCase{"calvane.exe", "calvane.exe"}, ConfigValueCase{"", ""},
                      ConfigValueCase{"a\tb c", "a"}, ConfigValueCase{"a b\tc", "a"},
                      ConfigValueCase{"\t:Data dir", ""}));

// --- The program as the desktop knows it

TEST(ApplicationIdentity, TheWindowsBelongToTheDesktopEntryAndCarryItsSquareIcon) {
  set_application_identity();
  // The desktop shows the entry's name and icon for windows of that name.
  EXPECT_TRUE(fs::is_regular_file(std::string(CVGUI_SOURCE_DIR) + "/share/" +
                                  QGuiApplication::desktopFileName().toStdString() + ".desktop"));
  const QIcon icon = QApplication::windowIcon();
  // Stops the test here if the icon has no sizes, since first() on an empty list is not allowed.
  ASSERT_FALSE(icon.availableSizes().isEmpty());
  const QSize size = icon.availableSizes().first();
  EXPECT_EQ(size.width(), size.height());
  // Drawn: the picture's middle is not transparent.
  const QImage image = icon.pixmap(size).toImage();
  EXPECT_GT(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 0);
}

// --- A start with a configuration

class StartupTest : public ShellTest {};

TEST_F(StartupTest, ReadsTheConfigurationAndTheStartingOptionFile) {
  env.write_ini();
  CVGui& w = start();
  EXPECT_TRUE(host.messages.empty()) << host.message_texts().front();
  EXPECT_EQ(state.model_dir, env.model_dir);
  EXPECT_EQ(state.model_exe, "calvane.exe");
  EXPECT_EQ(state.opt_file, "base.opt");
  EXPECT_EQ(state.opt_dir, env.model_dir);
  EXPECT_EQ(state.data_dir, env.data_dir);
  EXPECT_EQ(state.access_exe, env.access_exe);
  EXPECT_EQ(state.ini_path, env.ini_path());
  // This title comes from inside base.opt, so it proves the file was read and not merely named.
  EXPECT_EQ(state.title1str, "BASE RUN");
  EXPECT_EQ(state.startup_count, 1);
  EXPECT_EQ(state.host_version, 95);
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (base.opt)");
  EXPECT_TRUE(w.MnuRun->isEnabled());
  EXPECT_TRUE(w.MnuAcc->isEnabled());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(host.busy_depth, 0);
  ASSERT_FALSE(env.log_lines().empty());
  EXPECT_EQ(env.log_lines().front(), "Starting new run");
  // With a configuration present no file dialog opens; the questions belong to the first start.
  EXPECT_TRUE(chooser.shows.empty());
}

// The window appears once the option file is read: a big file does not
// keep the busy pointer up over a window already on the screen.
TEST_F(StartupTest, TheOptionFileIsReadBeforeTheWindowAppears) {
  env.write_ini();
  // Left empty until the database is opened, so that "never opened" can be told from "opened while
  // the window was hidden".
  std::optional<bool> visible_while_reading;
  db.on_open = [&] {
    // Only the first opening counts. A later one, with the window already up, must not overwrite
    // the answer.
    if (!visible_while_reading) visible_while_reading = gui->isVisible();
  };
  CVGui& w = start();
  ASSERT_TRUE(visible_while_reading.has_value()) << "the read looked nothing up";
  EXPECT_FALSE(*visible_while_reading);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(host.busy_depth, 0);
}

TEST_F(StartupTest, RunsOncePerProcess) {
  env.write_ini();
  start();
  // A marker: if the second startup() read base.opt again, "BASE RUN" would be back here.
  state.title1str = "CHANGED";
  gui->startup();
  EXPECT_EQ(state.startup_count, 1);
  EXPECT_EQ(state.title1str, "CHANGED");
}

TEST_F(StartupTest, OptionFileNameCaptionIsInLowerCase) {
  // The file is renamed on the disk as well, because on a case-sensitive file system the
  // configured name must match it exactly. Only the caption is put in lower case.
  fs::rename(env.opt_path, env.model_dir + "/Base.OPT");
  env.write_ini({env.model_dir, "calvane.exe", "Base.OPT", env.data_dir, env.access_exe});
  CVGui& w = start();
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (base.opt)");
}

TEST_F(StartupTest, IgnoresTextAfterTheValueAndLinesAfterTheFifth) {
  // The first value is cut at the blank before "trailing", which leaves the plain model directory.
  // The sixth line has no value to fill and causes no message.
  env.write_ini({env.model_dir + " trailing words", "calvane.exe", "base.opt", env.data_dir,
                 env.access_exe, "a sixth line"});
  start();
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(state.model_dir, env.model_dir);
}

TEST_F(StartupTest, AnotherCopyRunningAsksAndNoEndsTheProcess) {
  env.write_ini();
  host.other_copy = true;
  // The queued answer to the yes/no question: false is No, true is Yes.
  host.answers = {false};
  // In the tests the end of the program is an exception, so the test can go on and look at what
  // was left behind.
  EXPECT_THROW(start(), ProcessEnded);
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0],
            "It appears the application is already running. Running mulitiple \n"
            "instances of this program could lead to problems.  If you are\n"
            "sure the application is not running, you can continue.\n\n"
            "                     Would you like to continue anyway?");
  // The question comes before the log is created, so answering No leaves no region.txt, and the
  // log of a copy already running would not be replaced.
  EXPECT_FALSE(fs::exists(env.home + "/region.txt"));
}

TEST_F(StartupTest, AnotherCopyRunningAndYesGoesOn) {
  env.write_ini();
  host.other_copy = true;
  host.answers = {true};
  start();
  EXPECT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(state.startup_count, 1);
}

TEST_F(StartupTest, NoQuestionWhenAloneAndTheLogIsReplaced) {
  env.write_ini();
  write_file(env.home + "/region.txt", "an old run\n");
  start();
  EXPECT_TRUE(host.questions.empty());
  // Had the log been appended to, its first line would still be "an old run".
  EXPECT_EQ(env.log_lines().front(), "Starting new run");
}

// A configuration file the first start cannot write (here a folder stands
// at its path, as when the home folder cannot be written) is reported, and
// the choices serve this run: the option file is read and the window works.
TEST_F(StartupTest, AConfigurationThatCannotBeSavedIsReportedAndTheChoicesServeThisRun) {
  fs::create_directory(env.ini_path());
  // One answer for each first-start dialog, in the order they open: model, option template, new
  // option file, a data file, database program. The folder at the configuration's path does not
  // count as a configuration, so the questions are asked.
  for (const char* p : {"/model/calvane.exe", "/model/base.opt", "/model/new.opt", "/data/data.me",
                        "/access/msaccess.exe"})
    chooser.setNextFileName(env.root.path() + p);
  CVGui& w = start();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Cannot save the configuration " + env.ini_path() +
                ": Path/File access error\nThe choices serve this run only.");
  EXPECT_EQ(host.messages[0].kind, MsgKind::Exclamation);
  EXPECT_EQ(host.busy_depth, 0);
  EXPECT_EQ(state.startup_count, 1);
  EXPECT_EQ(state.title1str, "BASE RUN");
  EXPECT_TRUE(w.windowTitle().contains("base.opt"));
  EXPECT_EQ(env.log_lines().front(), "Starting new run");
  // The failed save neither removes nor replaces what stands at the path.
  EXPECT_TRUE(fs::is_directory(env.ini_path()));
}

// A folder where the log cannot be created (an unwritable home) costs the
// log, not the program: the user is told why, and the start goes on.
TEST_F(StartupTest, ALogThatCannotBeCreatedIsReportedAndTheStartGoesOn) {
  env.write_ini();
  // Only the log goes to the state directory. The configuration is still found in the home folder,
  // so the start gets as far as the option file.
  host.state_directory = env.root.path() + "/no-such-folder";
  CVGui& w = start();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Cannot create the log file " + host.state_directory +
                                       "/region.txt: Path not found\n"
                                       "The program goes on without its log.");
  EXPECT_EQ(host.messages[0].kind, MsgKind::Exclamation);
  EXPECT_EQ(state.title1str, "BASE RUN");
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (base.opt)");
  // The missing folder is reported, not created.
  EXPECT_FALSE(fs::exists(host.state_directory));
}

// --- read_config failures

struct ConfigFailure {
  const char* name;
  int line;             // which value is broken (0-based)
  const char* replace;  // its new value ("" keeps the value but removes the target)
};

class ReadConfigFailureTest : public ShellTest,
                              public ::testing::WithParamInterface<ConfigFailure> {};

TEST_P(ReadConfigFailureTest, ShowsThePathAndEndsThroughFini) {
  // In the order of the lines in cv-gui.ini; the parameter's line is an index into this list.
  std::vector<std::string> values = {env.model_dir, "calvane.exe", "base.opt", env.data_dir,
                                     env.access_exe};
  values[static_cast<size_t>(GetParam().line)] = GetParam().replace;
  env.write_ini(values);
  std::string shown;
  // Values 1 and 2 are file names looked for in the model directory, so the message shows the
  // joined path: "nomodel.exe" appears as the model directory, a slash and "nomodel.exe". The data
  // directory and the database program are full paths and are shown as written.
  switch (GetParam().line) {
    case 1: shown = env.model_dir + "/" + GetParam().replace; break;
    case 2: shown = env.model_dir + "/" + GetParam().replace; break;
    default: shown = GetParam().replace;
  }
  EXPECT_THROW(start(), ProcessEnded);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, shown + fix_text);
  EXPECT_EQ(host.messages[0].title, "US ZTA CALVANE MODEL");
  EXPECT_EQ(host.messages[0].kind, MsgKind::Plain);
  auto log = env.log_lines();
  // Three lines at least, so that the first line and the two closing ones checked below are
  // different lines.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), "Starting new run");
  // A failed check still closes the log with its two ending lines, unlike a cancelled first-start
  // dialog, which leaves only the opening line.
  EXPECT_EQ(log[log.size() - 2], "Ending run");
  EXPECT_EQ(log.back(), "****************************");
}

INSTANTIATE_TEST_SUITE_P(
    Values, ReadConfigFailureTest,
    ::testing::Values(ConfigFailure{"ModelMissing", 1, "nomodel.exe"},
                      ConfigFailure{"OptionFileNotInModelDir", 2, "elsewhere.opt"},
                      ConfigFailure{"DataDirMissing", 3, "/no/such/data"},
                      ConfigFailure{"AccessMissing", 4, "/no/such/msaccess.exe"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, OptionFileThatExistsOnlyElsewhereIsStillMissing) {
  // The content is a usable option file, so its place is the only thing wrong. The configured name
  // is joined to the model directory and looked for nowhere else.
  write_file(env.data_dir + "/other.opt", shell_option_text());
  env.write_ini({env.model_dir, "calvane.exe", "other.opt", env.data_dir, env.access_exe});
  EXPECT_THROW(start(), ProcessEnded);
  EXPECT_THAT(host.message_texts(), ElementsAre(env.model_dir + "/other.opt" + fix_text));
}

TEST_F(StartupTest, ShortConfigurationTakesMissingValuesAsEmpty) {
  // The lines for the data directory and the database program are left out. Just one message
  // follows, because the first failure ends the program before the next value is checked.
  env.write_ini({env.model_dir, "calvane.exe", "base.opt"});
  EXPECT_THROW(start(), ProcessEnded);
  // The empty data directory is the first value that fails.
  EXPECT_THAT(host.message_texts(), ElementsAre(std::string(fix_text)));
}

// --- First start

TEST_F(StartupTest, FirstStartAsksFiveQuestionsAndWritesTheConfiguration) {
  // There is no write_ini call here: the missing cv-gui.ini is what makes this a first start. The
  // chooser hands out the queued names one per dialog, so their order must match that of the
  // dialogs.
  std::string root = env.root.path();
  chooser.setNextFileName(env.model_exe_path);
  chooser.setNextFileName(root + "/model/base.opt");
  chooser.setNextFileName(root + "/model/new.opt");
  chooser.setNextFileName(env.data_dir + "/data.me");
  chooser.setNextFileName(env.access_exe);
  CVGui& w = start();

  ASSERT_EQ(chooser.shows.size(), 5u);
  // Each entry holds, in order, whether it is a save dialog, the title, the filter and the
  // starting folder.
  const std::vector<std::tuple<bool, std::string, std::string, std::string>> expected = {
      {false, "Select Model", "model (*.exe)|*.exe", ""},
      {false, "Select Option template",
       "option (*.opt)|*.opt |text files (*.txt)|*.txt|All files (*.*)|*.*", env.model_dir},
      {true, "Name new option file",
       "option (*.opt)|*.opt |text files (*.txt)|*.txt|All files (*.*)|*.*", env.model_dir},
      {false, "Navigate to Data files and select", "(*.me)|*.me", "\\"},
      {false, "Select MSACCESS.EXE", "option (*.exe)|*.exe", "c:\\msoffice\\access"},
  };
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const ChooserShow& show = chooser.shows[i];
    EXPECT_EQ(show.save, std::get<0>(expected[i]));
    EXPECT_EQ(show.title, std::get<1>(expected[i]));
    EXPECT_EQ(show.filter, std::get<2>(expected[i]));
    // The first dialog's starting folder is not checked, so the value in its entry above is never
    // compared.
    if (i > 0) {
      EXPECT_EQ(show.init_dir, std::get<3>(expected[i]));
    }
    EXPECT_EQ(show.filter_index, 1);
    EXPECT_EQ(show.file_name, "");
    EXPECT_TRUE(show.cancel_error);
  }
  EXPECT_EQ(state.model_exe, "calvane.exe");
  EXPECT_EQ(state.model_dir, env.model_dir);
  EXPECT_EQ(state.opt_file, "base.opt");
  // The name from the save dialog is kept apart from the template: base.opt stays the input file
  // and new.opt becomes the output file.
  EXPECT_EQ(state.out_opt_file, "new.opt");
  EXPECT_EQ(state.out_opt_dir, env.model_dir);
  EXPECT_EQ(state.data_dir, env.data_dir);
  EXPECT_EQ(state.access_exe, env.access_exe);
  // Five answers do not map one to one onto the five lines. The chosen model fills two of them,
  // its folder and its file name; new.opt is not saved at all; and for data.me only the folder is
  // written. Each line is the value, a tab, a label and CR LF, so config_value finds the value
  // again at the tab.
  EXPECT_EQ(read_file(env.ini_path()), env.model_dir +
                                           "\t:model directory\r\n"
                                           "calvane.exe\t:model executable\r\n"
                                           "base.opt\t:input option file\r\n" +
                                           env.data_dir + "\t:Data dir\r\n" + env.access_exe +
                                           "\t:ACCESS executable\r\n");
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(state.title1str, "BASE RUN");
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (base.opt)");
  EXPECT_EQ(host.current_dir(), env.model_dir);  // the status display's last step
}

TEST_F(StartupTest, FirstStartTemplateOutsideTheModelDirIsLookedForInIt) {
  // The file exists where the user picked it, but only its name is kept. Start-up then looks for
  // mine.opt in the model directory, where there is none.
  write_file(env.data_dir + "/mine.opt", shell_option_text());
  chooser.setNextFileName(env.model_exe_path);
  chooser.setNextFileName(env.data_dir + "/mine.opt");
  chooser.setNextFileName(env.model_dir + "/new.opt");
  chooser.setNextFileName(env.data_dir + "/data.me");
  chooser.setNextFileName(env.access_exe);
  start();
  EXPECT_EQ(state.opt_dir, env.model_dir);
  // start() has returned normally: at a first start a missing option file is reported without
  // ending the program, whereas a configured one that is missing ends it.
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages[0].text,
            "Cannot find options file: " + lower(env.model_dir + "/mine.opt"));
}

struct FirstStartCancel {
  // The index, from 0, of the dialog that is cancelled; those before it are answered.
  int dialog;
  const char* text;
  const char* title;
};

class FirstStartCancelTest : public ShellTest,
                             public ::testing::WithParamInterface<FirstStartCancel> {};

TEST_P(FirstStartCancelTest, ShowsItsMessageEndsAndWritesNoConfiguration) {
  const std::vector<std::string> answers = {env.model_exe_path, env.opt_path,
                                            env.model_dir + "/new.opt", env.data_dir + "/data.me",
                                            env.access_exe};
  // For dialog 2 this queues two answers and then a cancel, so three dialogs are shown and the
  // last two answers go unused.
  for (int i = 0; i < GetParam().dialog; ++i) chooser.setNextFileName(answers[size_t(i)]);
  chooser.setNextCancel();
  EXPECT_THROW(start(), ProcessEnded);
  EXPECT_EQ(chooser.shows.size(), size_t(GetParam().dialog + 1));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, GetParam().text);
  EXPECT_EQ(host.messages[0].title, GetParam().title);
  // This holds even for a cancel at the fifth dialog, so the configuration is written only once
  // every question has been answered.
  EXPECT_FALSE(fs::exists(env.ini_path()));
  // Ended at once: no "Ending run".
  EXPECT_EQ(env.log_lines(), std::vector<std::string>{"Starting new run"});
}

// Without a name function the cases are numbered from 0 in this order, which here equals the index
// of the cancelled dialog.
INSTANTIATE_TEST_SUITE_P(
    EachDialog, FirstStartCancelTest,
    ::testing::Values(FirstStartCancel{0, "Must select Model", ""},
                      FirstStartCancel{1, "Must have default option file", "US ZTA CALVANE MODEL"},
                      FirstStartCancel{2, "Must have new option file", ""},
                      FirstStartCancel{3, "Must Define Data Path", ""},
                      FirstStartCancel{4, "Will not transfer to ACCESS", "US ZTA CALVANE MODEL"}));

TEST_F(StartupTest, FirstStartMissingDatabaseProgramDisablesReports) {
  chooser.setNextFileName(env.model_exe_path);
  chooser.setNextFileName(env.opt_path);
  chooser.setNextFileName(env.model_dir + "/new.opt");
  chooser.setNextFileName(env.data_dir + "/data.me");
  // No such file is created. At a first start this only turns the reports menu off and the model
  // can still be run, while the same gap in an existing configuration ends the program
  // (AccessMissing above).
  chooser.setNextFileName(env.root.path() + "/access/typed-name.exe");
  CVGui& w = start();
  EXPECT_FALSE(w.MnuAcc->isEnabled());
  EXPECT_TRUE(w.MnuRun->isEnabled());
}

TEST_F(StartupTest, ChosenFileInTheRootDirectoryNamesItAgain) {
  // The folder comes back without its trailing separator, even for a root, and join_path puts one
  // in again. Splitting "C:\calvane.exe" into "C:" and "calvane.exe" and joining the two therefore
  // gives the same path.
  EXPECT_EQ(chosen_dir("C:\\calvane.exe"), "C:");
  EXPECT_EQ(join_path(chosen_dir("C:\\calvane.exe"), "calvane.exe"), "C:\\calvane.exe");
  EXPECT_EQ(chosen_dir("/home/ann/model/calvane.exe"), "/home/ann/model");
}

}  // namespace
}  // namespace cv::test
