// File Open, Save and Save as through the main window's menu items.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QLabel>
#include <filesystem>

#include "base/errors.h"
#include "base/text.h"
#include "support/gui/full_scenario.h"
#include "support/gui/shell_env.h"

namespace cv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Triggers the menu actions on a window built over a scripted chooser and a recording host, then
// checks the Scenario fields, the files on disk and what the host and the log kept. A test that
// needs the dialog queues the chooser's answer first, since the command asks for it while it runs.
// temp_files() is the shared check that a save, good or failed, leaves nothing behind. The
// parameterised suites cover what a save keeps of the file it replaces, the names Save as derives,
// and the question asked before another file is replaced.
const char* const command_filter = "Option files (*.opt)| *.opt |All files (*.*) | *.*";

// Goes by name alone and minds the case: CV12.TMP counts, cv12.tmp does not. The folder must
// exist, or the iterator throws.
std::vector<std::string> temp_files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    // The size test comes before substr because size() is unsigned: for the name "CV", 2 - 4 would
    // wrap round to a huge start and substr would throw.
    if (n.rfind("CV", 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".TMP")
      names.push_back(n);
  }
  return names;
}

// Without a line end, find gives npos and the whole text comes back.
std::string first_line(const std::string& text) {
  return text.substr(0, text.find("\r\n"));
}

class FileCommandTest : public ShellTest {
 protected:
  void trigger(const char* name) {
    QAction* a = find_action(gui.get(), name);
    // A failed ASSERT leaves only this helper, so the test that called it still runs on to its own
    // checks.
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
  }
};

// --- Open

TEST_F(FileCommandTest, OpenReadsTheChosenFileWithTheFileCommandSettings) {
  CVGui& w = started();
  std::string other_dir = env.root.make_dir("other");
  write_file(other_dir + "/Second.opt", shell_option_text("SECOND RUN"));
  chooser.setNextFileName(other_dir + "/Second.opt");
  trigger("MnuFiles0");

  ASSERT_EQ(chooser.shows.size(), 1u);
  const ChooserShow& show = chooser.shows[0];
  EXPECT_FALSE(show.save);
  EXPECT_TRUE(show.cancel_error);
  EXPECT_EQ(show.title, "Select new option file ");
  EXPECT_EQ(show.filter, command_filter);
  EXPECT_EQ(show.filter_index, 1);
  // The dialog opens on the current option file: its folder and its name are offered as the start.
  EXPECT_EQ(show.init_dir, env.model_dir);
  EXPECT_EQ(show.file_name, "base.opt");
  // The state keeps the name's case as chosen; only the title below is put in lower case.
  EXPECT_EQ(state.opt_file, "Second.opt");
  EXPECT_EQ(state.opt_dir, other_dir);
  EXPECT_EQ(state.title1str, "SECOND RUN");
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (second.opt)");
  EXPECT_TRUE(host.messages.empty());
  // A depth of zero means that each busy mark set during the command was taken back, and the
  // current folder must likewise be back at the start folder.
  EXPECT_EQ(host.busy_depth, 0);
  EXPECT_EQ(host.current_dir(), env.home);
}

// A cancelled Open is the user's choice, no failure: nothing is shown, the
// log keeps it.
TEST_F(FileCommandTest, CancelledOpenKeepsTheFileShowsNothingAndLogsStepZero) {
  started();
  chooser.setNextCancel();
  ASSERT_TRUE(choose_by_keys(gui.get(), Qt::Key_F, Qt::Key_O));
  ASSERT_EQ(chooser.shows.size(), 1u);
  EXPECT_EQ(state.opt_file, "base.opt");
  EXPECT_EQ(state.opt_dir, env.model_dir);
  EXPECT_TRUE(host.messages.empty()) << host.message_texts().front();
  // The number in the log line tells the step: 0 for this cancel, 2 for a cancelled Save as.
  EXPECT_EQ(env.log_lines().back(), "Cancelled error  0 ");
  EXPECT_EQ(host.busy_depth, 0);
  EXPECT_EQ(host.current_dir(), env.home);
}

TEST_F(FileCommandTest, CancelOfTheReadersSecondChoiceGoesBackToTheSavedFile) {
  started();
  // This pair is what the reader falls back on when its own question is cancelled, so it is filled
  // by hand before the Open.
  state.saved_opt_file = "base.opt";
  state.saved_opt_dir = env.model_dir;
  // The file has a header line but no line of the form /NAME/, so the reader finds no packet, says
  // so and shows the chooser a second time.
  write_file(env.model_dir + "/empty.opt", "Written by somebody\r\nno packets here\r\n");
  chooser.setNextFileName(env.model_dir + "/empty.opt");
  chooser.setNextCancel();  // the reader asks for another file
  trigger("MnuFiles0");
  ASSERT_EQ(chooser.shows.size(), 2u);
  EXPECT_EQ(chooser.shows[1].title, "Select new option file ");
  EXPECT_EQ(state.opt_file, "base.opt");
  EXPECT_EQ(state.opt_dir, env.model_dir);
  EXPECT_THAT(host.message_texts().front(), HasSubstr("No packets found in the file: "));
}

// --- Save

TEST_F(FileCommandTest, SaveRewritesTheOptionFileInPlace) {
  CVGui& w = started();
  // A mode unlikely to come from defaults, so a new file put in place of the old one without
  // copying its mode would fail the check below.
  fs::permissions(env.opt_path, fs::perms(0640));
  state.title1str = "NEW TITLE";
  state.options_changed = true;
  trigger("MnuFiles1");
  std::string text = read_file(env.opt_path);
  // The header goes on with the time of writing, so only its fixed beginning is compared.
  EXPECT_EQ(first_line(text).rfind("Written by Calvane interface at ", 0), 0u);
  EXPECT_THAT(text, HasSubstr("Title 1            : NEW TITLE\r\n"));
  // A packet of the user's own must come through a save unchanged, line ends included.
  EXPECT_THAT(text, HasSubstr("/MY OWN PACKET/\r\nkept as it is\r\n/END/\r\n"));
  EXPECT_TRUE(temp_files(env.model_dir).empty());
  EXPECT_EQ(fs::status(env.opt_path).permissions(), fs::perms(0640));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (base.opt)");
  EXPECT_EQ(host.busy_depth, 0);
  EXPECT_EQ(host.current_dir(), env.home);
}

// A model folder whose name holds a backslash is one folder: start-up reads
// the option file in it and Save writes there, even when the path split at
// the backslash names another model folder with a file of the same name.
TEST_F(FileCommandTest, AModelFolderWithABackslashInItsNameIsOneFolder) {
  // On Linux a backslash is an ordinary character, so this is one folder called mo\del, while the
  // next line makes del inside mo.
  const std::string spelled = env.root.make_dir("mo\\del");
  const std::string split = env.root.make_dir("mo/del");
  for (const std::string& d : {spelled, split}) write_script(d + "/calvane.exe", "exit 0\n");
  // The two option files differ in their title, so title1str tells which of them start-up read.
  write_file(spelled + "/base.opt", shell_option_text("IN THE FOLDER AS SPELLED"));
  write_file(split + "/base.opt", shell_option_text("IN THE OTHER FOLDER"));
  // Taken before the window starts, to prove at the end that neither start-up nor Save touched
  // this file.
  const std::string other = read_file(split + "/base.opt");
  env.write_ini({spelled, "calvane.exe", "base.opt", env.data_dir, env.access_exe});
  start();
  EXPECT_EQ(state.title1str, "IN THE FOLDER AS SPELLED");
  state.title1str = "SAVED";
  state.options_changed = true;
  ASSERT_TRUE(choose_by_keys(gui.get(), Qt::Key_F, Qt::Key_S));
  EXPECT_THAT(read_file(spelled + "/base.opt"), HasSubstr("Title 1            : SAVED\r\n"));
  EXPECT_EQ(read_file(split + "/base.opt"), other);
  EXPECT_TRUE(temp_files(spelled).empty());
  EXPECT_TRUE(temp_files(split).empty());
}

// An option file without a folder lies in the current folder, for the
// temporary file and for the file written alike: Save rewrites it there and
// leaves nothing anywhere else (no file at the root).
TEST_F(FileCommandTest, SaveOfAFileWithoutAFolderWritesInTheCurrentFolder) {
  started();
  const std::string here = env.root.make_dir("here");
  write_file(here + "/rel.opt", shell_option_text());
  // Joining an empty folder and the name with a slash would give /rel.opt, which is why the root
  // is searched below as well.
  state.opt_dir = "";
  state.opt_file = "rel.opt";
  state.title1str = "IN THE CURRENT FOLDER";
  state.options_changed = true;
  // Must come after started(), which leaves the current folder at the start folder, and before the
  // save, which resolves rel.opt against it.
  ASSERT_TRUE(host.set_current_dir(here));
  gui->Update_DefaultOption_File();
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  EXPECT_THAT(read_file(here + "/rel.opt"),
              HasSubstr("Title 1            : IN THE CURRENT FOLDER"));
  EXPECT_TRUE(temp_files(here).empty());
  EXPECT_FALSE(fs::exists("/rel.opt"));
  EXPECT_TRUE(temp_files("/").empty());
}

// What Save keeps of the file it replaces: its mode, and a symbolic link
// to it, whose file gets the new content. The command is chosen from the
// keyboard: Alt+F, S.
struct KeptCase {
  const char* name;
  fs::perms mode;
  const char* link;  // the option file is a link with this text, or nullptr
};

class SaveKeepsTheFile : public FileCommandTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(SaveKeepsTheFile, ModeAndLinkStayAndTheNamedFileIsRewritten) {
  const KeptCase& c = GetParam();
  // The file whose content and mode count: the option file itself, or the file behind the link
  // when the case has one.
  std::string real = env.opt_path;
  const std::string elsewhere = env.root.make_dir("elsewhere");
  if (c.link) {
    real = elsewhere + "/real.opt";
    fs::rename(env.opt_path, real);
    // "@" stands for the absolute path of the real file, known only at run time because the
    // folders are made for each test. Any other text goes into the link as it is, so
    // "../elsewhere/real.opt" is resolved from the model folder.
    fs::create_symlink(std::string(c.link) == "@" ? real : c.link, env.opt_path);
  }
  // With 0444 the file is read-only, yet the save must succeed and leave it read-only.
  fs::permissions(real, c.mode);
  const auto link_before = c.link ? fs::read_symlink(env.opt_path) : fs::path();
  CVGui& w = started();
  state.title1str = "KEPT TITLE";
  state.options_changed = true;
  ASSERT_TRUE(choose_by_keys(&w, Qt::Key_F, Qt::Key_S));

  EXPECT_TRUE(host.messages.empty()) << host.message_texts().front();
  std::string text = read_file(real);
  EXPECT_EQ(first_line(text).rfind("Written by Calvane interface at ", 0), 0u);
  EXPECT_THAT(text, HasSubstr("Title 1            : KEPT TITLE\r\n"));
  EXPECT_THAT(text, HasSubstr("/MY OWN PACKET/\r\nkept as it is\r\n/END/\r\n"));
  EXPECT_EQ(fs::status(real).permissions(), c.mode);
  if (c.link) {
    // Renaming a new file onto the link's own path would turn the link into a plain file and leave
    // the real one with its old content.
    EXPECT_TRUE(fs::is_symlink(env.opt_path));
    EXPECT_EQ(fs::read_symlink(env.opt_path), link_before);
  }
  // Both folders are searched, since a temporary file could lie beside the link or beside the file
  // it points to.
  EXPECT_TRUE(temp_files(env.model_dir).empty());
  EXPECT_TRUE(temp_files(elsewhere).empty());
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (base.opt)");
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveKeepsTheFile,
                         ::testing::Values(KeptCase{"Mode600", fs::perms(0600), nullptr},
                                           KeptCase{"Mode640", fs::perms(0640), nullptr},
                                           KeptCase{"Mode444", fs::perms(0444), nullptr},
                                           KeptCase{"LinkToAnotherFolder600", fs::perms(0600),
                                                    "../elsewhere/real.opt"},
                                           KeptCase{"AbsoluteLink640", fs::perms(0640), "@"},
                                           KeptCase{"AbsoluteLink444", fs::perms(0444), "@"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCommandTest, SaveAsOntoAPipeIsRefusedAndLeavesItAsItWas) {
  started();
  const std::string dir = env.root.make_dir("saved");
  // Opening a pipe for writing normally waits until somebody reads it, so a save that simply
  // opened the target would hang here instead of reporting an error.
  ASSERT_EQ(::mkfifo((dir + "/pipe.opt").c_str(), 0644), 0);
  chooser.setNextFileName(dir + "/pipe.opt");
  trigger("MnuFiles2");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Error: Cannot save file: Path/File access error");
  EXPECT_TRUE(fs::is_fifo(dir + "/pipe.opt"));
  EXPECT_TRUE(temp_files(dir).empty());
  // The refused name must not become the current file.
  EXPECT_EQ(state.opt_file, "base.opt");
}

// A writer that fails half-way, as a full disk would make it.
class FailingWriterGui : public CVGui {
 public:
  using CVGui::CVGui;
  // The path the save asked to have written, kept so that the test can check which folder the
  // temporary file was in.
  std::string written_to;

 protected:
  // Takes the place of the real writer inside a save: it leaves a file cut off in the middle of a
  // title line and returns an error, so the steps after the writer have something to clear up.
  WriteResult write_option(FileReplacement&) override {
    // While a save runs, out_opt_dir and out_opt_file name the temporary file, not the option file
    // the user sees.
    written_to = join_path(services().state.out_opt_dir, services().state.out_opt_file);
    write_file(written_to, "Written by Calvane interface at\r\n/OPTIONS/\r\nTitle 1  ");
    // The writer reports its own trouble first, so a failed save shows two messages: this one and
    // the command's.
    services().host.message("file error 61", MsgKind::Plain, "US ZTA CALVANE MODEL");
    WriteResult r;
    r.error_number = err::disk_full;
    // This text becomes the end of the command's message, "Error: Cannot save file: Disk full".
    r.error_text = "Disk full";
    return r;
  }
};

TEST_F(FileCommandTest, FailedSaveLeavesTheOldFileIntactAndRemovesTheTemporaryFile) {
  // The window is built by hand because it must be the failing kind; the ini file has to be there
  // before startup() reads it.
  env.write_ini();
  auto failing = std::make_unique<FailingWriterGui>(state, host, db, chooser);
  failing->startup();
  // Drops whatever start-up reported, so the count of two below belongs to the save alone.
  host.messages.clear();
  std::string before = read_file(env.opt_path);
  state.title1str = "LOST";
  state.options_changed = true;
  find_action(failing.get(), "MnuFiles1")->trigger();

  // The temporary file lies in the option file's own folder; a rename can replace a file in one
  // step only within one file system.
  EXPECT_EQ(dir_part(failing->written_to), env.model_dir);
  EXPECT_EQ(read_file(env.opt_path), before);
  EXPECT_TRUE(temp_files(env.model_dir).empty());
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[1].text, "Error: Cannot save file: Disk full");
  EXPECT_EQ(env.log_lines().back(), "Cancelled error  0 ");
  EXPECT_EQ(host.busy_depth, 0);
  // Hands the window to the fixture, which owns it from here on.
  gui = std::move(failing);
}

TEST_F(FileCommandTest, SaveWhenTheOptionFileHasGoneLeavesNoTemporaryFile) {
  started();
  // The file goes after start-up has read it, so the state still names it. Save must report that
  // and not make a new file in its place.
  fs::remove(env.opt_path);
  trigger("MnuFiles1");
  EXPECT_FALSE(fs::exists(env.opt_path));
  EXPECT_TRUE(temp_files(env.model_dir).empty());
  EXPECT_FALSE(host.messages.empty());
  EXPECT_EQ(host.busy_depth, 0);
}

// --- Save as

struct SaveAsCase {
  const char* name;
  const char* chosen;          // file name typed in the dialog
  const char* outputs_folder;  // the results folder in the chosen folder, if any
  // The typed name, with ".OPT" added when it has no extension: run3 gives run3.OPT, while
  // run2.opt stays as typed.
  const char* file;            // the file written
  // The run files take the part of the name before the first dot, with an upper-case extension:
  // a.b.opt gives a.MSG and a.OUT.
  const char* msg_name;
  const char* out_name;
};

class SaveAsTest : public FileCommandTest, public ::testing::WithParamInterface<SaveAsCase> {};

TEST_P(SaveAsTest, WritesTheNewFileAndNamesItsRunFiles) {
  CVGui& w = started();
  const SaveAsCase& c = GetParam();
  std::string dir = env.root.make_dir("saved");
  if (c.outputs_folder) env.root.make_dir(std::string("saved/") + c.outputs_folder);
  chooser.setNextFileName(dir + "/" + c.chosen);
  trigger("MnuFiles2");

  ASSERT_EQ(chooser.shows.size(), 1u);
  EXPECT_TRUE(chooser.shows[0].save);
  EXPECT_EQ(chooser.shows[0].title, "Save option file as ");
  EXPECT_EQ(chooser.shows[0].flags, 10);
  EXPECT_EQ(chooser.shows[0].file_name, "base.opt");
  EXPECT_EQ(chooser.shows[0].init_dir, env.model_dir);
  EXPECT_TRUE(host.messages.empty()) << host.message_texts().front();

  // The results folder is named as it is on the disk.
  std::string result_dir = c.outputs_folder ? dir + "/" + c.outputs_folder : dir;
  EXPECT_TRUE(fs::exists(dir + "/" + c.file));
  EXPECT_EQ(state.opt_file, c.file);
  EXPECT_EQ(state.opt_dir, dir);
  // The file that was current before is remembered together with its folder.
  EXPECT_EQ(state.saved_opt_file, "base.opt");
  EXPECT_EQ(state.saved_opt_dir, env.model_dir);
  EXPECT_EQ(state.msg_file_dir, result_dir);
  EXPECT_EQ(state.out_data_dir, result_dir);
  EXPECT_EQ(state.msg_file_name, c.msg_name);
  EXPECT_EQ(state.out_data_name, c.out_name);
  // The full path is held beside the separate folder and name, so all three must change together;
  // the MESSAGE line in the saved file is checked against the same path.
  EXPECT_EQ(state.run_files[run_file::message], result_dir + "/" + c.msg_name);
  EXPECT_EQ(state.run_files[run_file::output_data], result_dir + "/" + c.out_name);
  std::string text = read_file(dir + "/" + c.file);
  EXPECT_THAT(text, HasSubstr("MESSAGE            : " + result_dir + "/" + c.msg_name));
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (" + lower(c.file) + ")");
  EXPECT_THAT(w.VerLbl->text().toStdString(),
              HasSubstr("Current Message File     : " + lower(result_dir + "/" + c.msg_name)));
  EXPECT_TRUE(temp_files(dir).empty());
  EXPECT_EQ(host.current_dir(), env.home);
}

// The last three cases differ in the spelling of the results folder: it is found in any of these
// cases, and the paths keep the spelling on the disk. Without such a folder the run files go
// beside the option file.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveAsTest,
    ::testing::Values(
        SaveAsCase{"WithExtension", "run2.opt", nullptr, "run2.opt", "run2.MSG", "run2.OUT"},
        SaveAsCase{"WithoutExtension", "run3", nullptr, "run3.OPT", "run3.MSG", "run3.OUT"},
        SaveAsCase{"SeveralDots", "a.b.opt", nullptr, "a.b.opt", "a.MSG", "a.OUT"},
        SaveAsCase{"OutputsFolder", "run4.opt", "outputs", "run4.opt", "run4.MSG", "run4.OUT"},
        SaveAsCase{"UpperCaseOutputsFolder", "r.opt", "OUTPUTS", "r.opt", "r.MSG", "r.OUT"},
        SaveAsCase{"MixedCaseOutputsFolder", "r.opt", "Outputs", "r.opt", "r.MSG", "r.OUT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCommandTest, SaveAsTheCurrentFileSavesInPlace) {
  started();
  std::string msg_dir = state.msg_file_dir, msg_name = state.msg_file_name;
  state.title1str = "IN PLACE";
  state.options_changed = true;
  // The very path of the current file: this counts as a plain Save, so the run files keep their
  // names and no earlier file is remembered.
  chooser.setNextFileName(env.opt_path);
  trigger("MnuFiles2");
  EXPECT_THAT(read_file(env.opt_path), HasSubstr("Title 1            : IN PLACE\r\n"));
  EXPECT_EQ(state.msg_file_dir, msg_dir);
  EXPECT_EQ(state.msg_file_name, msg_name);
  EXPECT_EQ(state.saved_opt_file, "");
  EXPECT_EQ(state.opt_file, "base.opt");
  EXPECT_TRUE(temp_files(env.model_dir).empty());
}

TEST_F(FileCommandTest, SaveAsANameThatBecomesTheCurrentFileDoesNotEmptyIt) {
  fs::rename(env.opt_path, env.model_dir + "/base.OPT");
  env.write_ini({env.model_dir, "calvane.exe", "base.OPT", env.data_dir, env.access_exe});
  start();
  host.messages.clear();
  // "base" differs from the current name until ".OPT" is added, and then it is the same file.
  // Emptying the target before its old content is read would lose the user's own packet.
  chooser.setNextFileName(env.model_dir + "/base");
  trigger("MnuFiles2");
  std::string text = read_file(env.model_dir + "/base.OPT");
  EXPECT_THAT(text, HasSubstr("/OPTIONS/"));
  EXPECT_THAT(text, HasSubstr("/MY OWN PACKET/"));
  EXPECT_EQ(state.opt_file, "base.OPT");
}

TEST_F(FileCommandTest, CancelledSaveAsShowsNothingAndLogsStepTwo) {
  started();
  const std::string before = read_file(env.opt_path);
  chooser.setNextCancel();
  ASSERT_TRUE(choose_by_keys(gui.get(), Qt::Key_F, Qt::Key_A));
  ASSERT_EQ(chooser.shows.size(), 1u);
  EXPECT_EQ(state.opt_file, "base.opt");
  EXPECT_TRUE(host.messages.empty()) << host.message_texts().front();
  EXPECT_EQ(env.log_lines().back(), "Cancelled error  2 ");
  EXPECT_EQ(read_file(env.opt_path), before);
}

// A Save as that fails leaves the state as it was: the next Save writes the
// run files the current file had, not those named after the file that
// could not be written.
TEST_F(FileCommandTest, AFailedSaveAsLeavesTheStateAsItWasForTheNextSave) {
  CVGui& w = started();
  // Saves once first, so that the /RUNFILES/ packet compared at the end was written by the same
  // code both times.
  ASSERT_TRUE(choose_by_keys(&w, Qt::Key_F, Qt::Key_S));
  const auto runfiles = packet_of(read_file(env.opt_path), "/RUNFILES/");
  // Two missing packets would compare equal, so the first must be shown to hold something.
  ASSERT_FALSE(runfiles.empty());
  const std::string status = w.VerLbl->text().toStdString();
  // A full copy, taken before the failing command, as the command works on state itself.
  const Scenario before = state;

  chooser.setNextFileName("/proc/new.opt");  // no file can be made there
  ASSERT_TRUE(choose_by_keys(&w, Qt::Key_F, Qt::Key_A));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_THAT(host.messages[0].text, HasSubstr("Error: Cannot save file: "));
  EXPECT_FALSE(fs::exists("/proc/new.opt"));
  // The out_opt pair is in the list because a save points it at the temporary file while writing
  // and has to put it back on failure too.
  for (const auto& [got, was] : {std::pair{state.msg_file_dir, before.msg_file_dir},
                                 {state.msg_file_name, before.msg_file_name},
                                 {state.out_data_dir, before.out_data_dir},
                                 {state.out_data_name, before.out_data_name},
                                 {state.out_opt_file, before.out_opt_file},
                                 {state.out_opt_dir, before.out_opt_dir},
                                 {state.opt_file, before.opt_file},
                                 {state.opt_dir, before.opt_dir},
                                 {state.saved_opt_file, before.saved_opt_file}})
    EXPECT_EQ(got, was);
  EXPECT_EQ(state.run_files, before.run_files);
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (base.opt)");
  EXPECT_EQ(w.VerLbl->text().toStdString(), status);

  // Clears the expected error, so the check after the second Save sees only what that Save
  // reports.
  host.messages.clear();
  ASSERT_TRUE(choose_by_keys(&w, Qt::Key_F, Qt::Key_S));
  EXPECT_TRUE(host.messages.empty()) << host.message_texts().front();
  EXPECT_EQ(packet_of(read_file(env.opt_path), "/RUNFILES/"), runfiles);
}

// Save as asks before it replaces the file it really writes: the chooser
// saw the name typed, and ".OPT" may make it the name of a file that is
// there. A No writes nothing and changes nothing.
struct ReplaceCase {
  const char* name;
  const char* typed;
  const char* existing;  // a file in the chosen folder before, or nullptr
  // The cases that expect no question hold false, so a question put by mistake would also stop the
  // write and fail the checks on the written file.
  bool answer;           // to the question, when asked
  bool asked;
  const char* written;  // the file written, or nullptr
};

class SaveAsReplaceTest : public FileCommandTest,
                          public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(SaveAsReplaceTest, AsksBeforeReplacingTheNameWritten) {
  const ReplaceCase& c = GetParam();
  CVGui& w = started();
  const std::string dir = env.root.make_dir("saved");
  const std::string kept = "Somebody's file\r\n";
  if (c.existing) write_file(dir + "/" + c.existing, kept);
  // Copied before the command, to show that a No leaves the names and run files as they were.
  const Scenario before = state;
  host.answers = {c.answer};
  chooser.setNextFileName(dir + "/" + c.typed);
  ASSERT_TRUE(choose_by_keys(&w, Qt::Key_F, Qt::Key_A));

  if (c.asked) {
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0],
              std::string(c.existing) + " already exists.\nDo you want to replace it?");
  } else {
    EXPECT_TRUE(host.questions.empty()) << host.questions.front();
  }
  EXPECT_TRUE(host.messages.empty()) << host.message_texts().front();
  // The file that was there may change only if it is the one written. With "keep" typed and
  // present, keep.OPT is written and keep must hold its old text.
  if (c.existing && !(c.written && std::string(c.written) == c.existing)) {
    EXPECT_EQ(read_file(dir + "/" + c.existing), kept);
  }
  if (c.written) {
    EXPECT_THAT(read_file(dir + "/" + c.written), HasSubstr("/OPTIONS/"));
    EXPECT_EQ(state.opt_file, c.written);
    EXPECT_EQ(state.opt_dir, dir);
  } else {
    EXPECT_EQ(state.opt_file, before.opt_file);
    EXPECT_EQ(state.opt_dir, before.opt_dir);
    EXPECT_EQ(state.msg_file_name, before.msg_file_name);
    EXPECT_EQ(state.run_files, before.run_files);
    EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (base.opt)");
    EXPECT_TRUE(temp_files(dir).empty());
  }
}

// Typing "keep" beside keep.OPT brings the question, since the chooser saw only "keep". Typing
// "keep.opt" brings none, as the name written is the one the chooser saw. With only "keep" there,
// keep.OPT is new and nothing is replaced.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveAsReplaceTest,
    ::testing::Values(
        ReplaceCase{"ExtensionAddedNo", "keep", "keep.OPT", false, true, nullptr},
        ReplaceCase{"ExtensionAddedYes", "keep", "keep.OPT", true, true, "keep.OPT"},
        ReplaceCase{"ExtensionAddedNothingThere", "fresh", nullptr, false, false, "fresh.OPT"},
        ReplaceCase{"TypedNameTheChooserAskedAbout", "keep.opt", "keep.opt", false, false,
                    "keep.opt"},
        ReplaceCase{"OnlyTheTypedNameIsThere", "keep", "keep", false, false, "keep.OPT"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv::test
