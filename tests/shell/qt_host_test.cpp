// The desktop host: its directories, clock texts, programs and the lock
// that marks a running copy.
#include "platform/qt/qt_host.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <utime.h>

#include <QDateTime>
#include <QLocale>
#include <cstdlib>
#include <filesystem>

#include "base/errors.h"
#include "support/scratch_dir.h"

namespace cv::test {
namespace {

namespace fs = std::filesystem;

class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Removes a variable for the life of the object.
class EnvUnset {
 public:
  explicit EnvUnset(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::unsetenv(name);
  }
  ~EnvUnset() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(QtHostDirs, HomeOverridesBoth) {
  HostDirs d = choose_host_dirs(std::string("/some/home"), "/usr/bin");
  EXPECT_EQ(d.program_dir, "/some/home");
  EXPECT_EQ(d.state_dir, "/some/home");
}

TEST(QtHostDirs, WritableProgramDirectoryHoldsBoth) {
  ScratchDir exe;
  HostDirs d = choose_host_dirs(std::nullopt, exe.path());
  EXPECT_EQ(d.program_dir, exe.path());
  EXPECT_EQ(d.state_dir, exe.path());
}

TEST(QtHostDirs, UnusableProgramDirectoryFallsBackToTheUserDirectories) {
  ScratchDir xdg;
  EnvVar config("XDG_CONFIG_HOME", xdg.path() + "/config");
  EnvVar state("XDG_STATE_HOME", xdg.path() + "/state");
  HostDirs d = choose_host_dirs(std::nullopt, xdg.path() + "/no-such-dir");
  EXPECT_EQ(d.program_dir, xdg.path() + "/config/cv-gui");
  EXPECT_EQ(d.state_dir, xdg.path() + "/state/cv-gui");
  EXPECT_TRUE(fs::is_directory(d.program_dir));
  EXPECT_TRUE(fs::is_directory(d.state_dir));
}

TEST(QtHost, SourceDateEpochFixesTheTime) {
  QtHost host({"/tmp", "/tmp"});
  EnvVar epoch("SOURCE_DATE_EPOCH", "852199200");  // 1997-01-02 10:00 UTC
  QString expected = QLocale::system().toString(QDateTime::fromSecsSinceEpoch(852199200, Qt::UTC),
                                                QLocale::ShortFormat);
  EXPECT_EQ(host.now_text(), expected.toStdString());
  EXPECT_EQ(host.now_text(), host.now_text());
}

TEST(QtHost, FileTimesUseTheShortDateAndTimeFormat) {
  QtHost host({"/tmp", "/tmp"});
  QString expected =
      QLocale::system().toString(QDateTime::fromSecsSinceEpoch(852199200), QLocale::ShortFormat);
  EXPECT_EQ(host.format_time(852199200), expected.toStdString());
}

TEST(QtHost, StartedProgramRunsInItsDirectoryAndIsSeenToEnd) {
  ScratchDir dir;
  std::string work = dir.make_dir("work dir; 'quoted'");
  write_script(dir.path() + "/model", "pwd > \"$1\"\n");
  QtHost host({dir.path(), dir.path()});
  long long pid = host.start_program(dir.path() + "/model", {"out file.txt"}, work);
  ASSERT_GT(pid, 0);
  // The program ends by itself: wait for it, a bounded number of polls.
  bool ended = false;
  for (int i = 0; i < 2000 && !ended; ++i) {
    ended = !host.is_running(pid);
    if (!ended) host.process_events();
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(read_file(work + "/out file.txt"), work + "\n");
}

// Waits as the model run does: events processed, then the check. Returns
// how many times events were processed.
int wait_for_end(QtHost& host, long long pid) {
  int passes = 0;
  for (;;) {
    host.process_events();
    ++passes;
    if (!host.is_running(pid)) return passes;
  }
}

// A started program gets a session of its own (so it outlives the program
// and can be stopped as a group), no input to wait for, and its end status
// is collected when it ends.
TEST(QtHost, StartedProgramHasASessionOfItsOwnNoInputAndItsEndIsCollected) {
  ScratchDir dir;
  write_script(dir.path() + "/model",
               "cut -d' ' -f6 /proc/$$/stat > sid\nread line\necho \"[$line]\" > input\nexit 3\n");
  QtHost host({dir.path(), dir.path()});
  const long long pid = host.start_program(dir.path() + "/model", {}, dir.path());
  wait_for_end(host, pid);
  EXPECT_EQ(read_file(dir.path() + "/sid"), std::to_string(pid) + "\n");
  EXPECT_EQ(read_file(dir.path() + "/input"), "[]\n");
  EXPECT_EQ(host.program_end(pid), (ProgramEnd{false, 3}));
  EXPECT_FALSE(host.is_running(pid));
}

TEST(QtHost, AProgramEndedByASignalIsReportedSo) {
  ScratchDir dir;
  write_script(dir.path() + "/model", "kill -TERM $$\n");
  QtHost host({dir.path(), dir.path()});
  const long long pid = host.start_program(dir.path() + "/model", {}, dir.path());
  wait_for_end(host, pid);
  EXPECT_EQ(host.program_end(pid), (ProgramEnd{true, SIGTERM}));
}

// While the program runs and nothing else happens, processing events waits
// for the next event instead of returning at once: the wait does not keep a
// processor busy, and the program's end is the event that ends it.
TEST(QtHost, TheWaitForAProgramNeitherSpinsNorMissesItsEnd) {
  ScratchDir dir;
  write_script(dir.path() + "/model", "exec sleep 0.3\n");
  QtHost host({dir.path(), dir.path()});
  const long long pid = host.start_program(dir.path() + "/model", {}, dir.path());
  EXPECT_LE(wait_for_end(host, pid), 20);
  EXPECT_EQ(host.program_end(pid), (ProgramEnd{false, 0}));
}

TEST(QtHost, ProgramThatCannotStartFailsWithFileNotFound) {
  QtHost host({"/tmp", "/tmp"});
  try {
    host.start_program("/no/such/program", {}, "/tmp");
    FAIL() << "started";
  } catch (const HostError& e) {
    EXPECT_EQ(e.number(), err::file_not_found);
  }
}

TEST(QtHost, EditorFromTheEnvironmentGetsTheFile) {
  ScratchDir dir;
  write_script(dir.path() + "/editor", "echo \"$1\" > \"$(dirname \"$0\")/opened\"\n");
  EnvVar editor("CVGUI_EDITOR", dir.path() + "/editor");
  QtHost host({dir.path(), dir.path()});
  host.start_editor(dir.path() + "/my file.opt");
  for (int i = 0; i < 2000 && !fs::exists(dir.path() + "/opened"); ++i) host.process_events();
  // The editor may still be writing: wait for the line to be complete.
  std::string text;
  for (int i = 0; i < 2000 && text.find('\n') == std::string::npos; ++i) {
    text = read_file(dir.path() + "/opened");
    if (text.find('\n') == std::string::npos) host.process_events();
  }
  EXPECT_EQ(text, dir.path() + "/my file.opt\n");
}

TEST(QtHost, MissingEditorFails) {
  EnvVar editor("CVGUI_EDITOR", "/no/such/editor");
  QtHost host({"/tmp", "/tmp"});
  EXPECT_THROW(host.start_editor("/tmp/x.opt"), HostError);
}

// A desktop of its own: no desktop environment named, the user's and the
// system's data and configuration folders in a scratch folder, with two
// programs for text files: a window editor and a console editor that must
// run in a terminal, both recording what they are given.
class DesktopDefault : public ::testing::Test {
 protected:
  void SetUp() override {
    apps = scratch.make_dir("data/applications");
    config = scratch.make_dir("config");
    write_script(scratch.file("window-editor"), "echo \"$1\" > '" + scratch.file("opened.tmp") +
                                                    "'\nmv '" + scratch.file("opened.tmp") + "' '" +
                                                    scratch.file("opened") + "'\n");
    write_file(apps + "/window-editor.desktop",
               "[Desktop Entry]\nType=Application\nName=Editor\nMimeType=text/plain;\nExec=" +
                   scratch.file("window-editor") + " %f\n");
    write_file(apps + "/console-editor.desktop",
               "[Desktop Entry]\nType=Application\nName=Vi\nMimeType=text/plain;\nExec=" +
                   scratch.file("window-editor") + " %f\nTerminal=true\n");
    write_file(scratch.file("message.txt"), "Normal completion\n");
  }
  void make_default(const std::string& id) {
    write_file(config + "/mimeapps.list", "[Default Applications]\ntext/plain=" + id + "\n");
  }

  ScratchDir scratch{"cvgui-desktop"};
  std::string apps, config;
  EnvVar data_home{"XDG_DATA_HOME", scratch.file("data")};
  EnvVar data_dirs{"XDG_DATA_DIRS", scratch.file("none")};
  EnvVar config_home{"XDG_CONFIG_HOME", scratch.file("config")};
  EnvVar config_dirs{"XDG_CONFIG_DIRS", scratch.file("none")};
  EnvUnset no_editor{"CVGUI_EDITOR"};
  EnvUnset desktops[6] = {EnvUnset("XDG_CURRENT_DESKTOP"),     EnvUnset("DESKTOP_SESSION"),
                          EnvUnset("KDE_FULL_SESSION"),        EnvUnset("GNOME_DESKTOP_SESSION_ID"),
                          EnvUnset("MATE_DESKTOP_SESSION_ID"), EnvUnset("LXQT_SESSION_CONFIG")};
};

TEST_F(DesktopDefault, AWindowProgramIsADefault) {
  make_default("window-editor.desktop");
  EXPECT_TRUE(QtHost::desktop_has_default(scratch.file("message.txt")));
}

// A file "opened" by a program that needs a terminal opens in nothing the
// user sees; the caller shows it in its own viewer instead.
TEST_F(DesktopDefault, AProgramThatNeedsATerminalIsNoDefault) {
  make_default("console-editor.desktop");
  EXPECT_FALSE(QtHost::desktop_has_default(scratch.file("message.txt")));
  QtHost host({scratch.path(), scratch.path()});
  EXPECT_FALSE(host.start_editor(scratch.file("message.txt")));
  EXPECT_FALSE(fs::exists(scratch.file("opened")));
}

TEST_F(DesktopDefault, NoDefaultOrADefaultWithoutAnEntryIsNone) {
  fs::remove(apps + "/window-editor.desktop");
  fs::remove(apps + "/console-editor.desktop");
  EXPECT_FALSE(QtHost::desktop_has_default(scratch.file("message.txt")));
  make_default("removed-editor.desktop");
  EXPECT_FALSE(QtHost::desktop_has_default(scratch.file("message.txt")));
}

TEST(QtHost, SecondCopyWithTheSameProgramDirectorySeesTheFirst) {
  ScratchDir dir, other;
  QtHost first({dir.path(), dir.path()});
  QtHost second({dir.path(), dir.path()});
  QtHost elsewhere({other.path(), other.path()});
  EXPECT_FALSE(first.other_copy_running());
  EXPECT_TRUE(second.other_copy_running());
  EXPECT_FALSE(elsewhere.other_copy_running());
  EXPECT_NE(first.lock_path(), elsewhere.lock_path());
}

// A lock file that names no running copy (empty, garbage, a folder at its
// path) is stale, as a dead copy's is: no question, and the lock is taken.
struct DamagedLock {
  const char* name;
  void (*make)(const std::string& path);
};

class DamagedLockFile : public ::testing::TestWithParam<DamagedLock> {};

// Dates a file back, as one left by an earlier run.
void age(const std::string& path) {
  const time_t old = ::time(nullptr) - 3600;
  utimbuf times{old, old};
  ::utime(path.c_str(), &times);
}

TEST_P(DamagedLockFile, IsTakenOverWithoutAQuestion) {
  ScratchDir dir, runtime;
  EnvVar xdg("XDG_RUNTIME_DIR", runtime.path());
  QtHost first({dir.path(), dir.path()});
  GetParam().make(first.lock_path());
  EXPECT_FALSE(first.other_copy_running());
  QtHost second({dir.path(), dir.path()});
  EXPECT_TRUE(second.other_copy_running()) << "the first copy holds no lock";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedLockFile,
    ::testing::Values(DamagedLock{"Empty",
                                  [](const std::string& p) {
                                    write_file(p, "");
                                    age(p);
                                  }},
                      DamagedLock{"Garbage",
                                  [](const std::string& p) {
                                    write_file(p, "\x01\xff not a lock\n-7\nx\n");
                                    age(p);
                                  }},
                      DamagedLock{"Folder", [](const std::string& p) { fs::create_directory(p); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A lock that a starting copy has created and not written yet is that copy.
TEST(QtHost, AFreshLockNotWrittenYetIsAnotherCopy) {
  ScratchDir dir, runtime;
  EnvVar xdg("XDG_RUNTIME_DIR", runtime.path());
  QtHost host({dir.path(), dir.path()});
  write_file(host.lock_path(), "");
  EXPECT_TRUE(host.other_copy_running());
}

}  // namespace
}  // namespace cv::test
