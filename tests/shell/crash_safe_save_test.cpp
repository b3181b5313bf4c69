// Saving never loses or corrupts an option file, whatever happens while it
// is written. File > Save and File > Save as run in a child process whose
// files may grow only to a limit, tried at every point of the output: the
// previous file stays byte for byte, no temporary file is left and the user
// is told. A child that saves in a loop is killed with SIGKILL at moments
// spread over its first saves, a few hundred times: the option file is
// always the old or the new one in full.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "shell/program.h"
#include "support/child_process.h"
#include "support/fault_points.h"
#include "support/gui/shell_env.h"
#include "support/save_signals.h"

namespace cv::test {
namespace {

namespace fs = std::filesystem;

std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The installation's option file with a packet this program only copies,
// large enough that writing it takes many writes.
std::string big_option_text(int free_lines) {
  std::string text = shell_option_text();
  text += "/MODEL NOTES/\r\n";
  for (int i = 0; i < free_lines; ++i)
    text +=
        "note " + std::to_string(i) + ": a line the core model reads and this program keeps\r\n";
  return text + "/END/\r\n";
}

class CrashSafeSave : public ShellTest {
 protected:
  explicit CrashSafeSave(const std::string& base = "") : ShellTest(base) {}
  CVGui& started(int free_lines) {
    write_file(env.opt_path, big_option_text(free_lines));
    env.write_ini();
    CVGui& w = start();
    host.messages.clear();
    return w;
  }
  void trigger(const char* name) { find_action(gui.get(), name)->trigger(); }

  // The size of the file File > Save writes now (saved by a child).
  size_t saved_size() {
    auto probe = run_forked([&](int fd) {
      trigger("MnuFiles1");
      write_all(fd, std::to_string(fs::file_size(env.opt_path)));
      return 0;
    });
    EXPECT_EQ(probe.status, 0);
    return std::stoul(probe.output);
  }

  // Runs a File command in a child with the file size limit; the messages
  // the user saw come back, one per line.
  ChildResult command_with_limit(long limit, const char* action) {
    return run_with_file_size_limit(limit, [&] {
      host.messages.clear();
      trigger(action);
      std::string out;
      for (const auto& m : host.message_texts()) out += m + "\n";
      return out;
    });
  }
};

TEST_F(CrashSafeSave, AFailedSaveKeepsThePreviousFileByteForByteAndLeavesNoTemporaryFile) {
  started(1500);
  const std::string before = read_file(env.opt_path);
  const std::set<std::string> files_before = entries(env.model_dir);
  state.title1str = "CHANGED";
  state.options_changed = true;
  const size_t size = saved_size();
  write_file(env.opt_path, before);

  for (long limit : limits_below(size, 60, 20, 11)) {
    auto r = command_with_limit(limit, "MnuFiles1");
    ASSERT_EQ(r.status, 0) << "limit " << limit;
    ASSERT_TRUE(read_file(env.opt_path) == before) << "limit " << limit;
    ASSERT_EQ(entries(env.model_dir), files_before) << "limit " << limit;
    EXPECT_EQ(r.output, "file error 61\nError: Cannot save file: Disk full\n") << "limit " << limit;
  }
  auto r = command_with_limit(static_cast<long>(size), "MnuFiles1");
  EXPECT_EQ(r.output, "");
  EXPECT_THAT(read_file(env.opt_path), ::testing::HasSubstr("Title 1            : CHANGED\r\n"));
  EXPECT_EQ(entries(env.model_dir), files_before);
}

TEST_F(CrashSafeSave, AFailedSaveAsOverAnotherFileKeepsThatFileAndTheCurrentOne) {
  started(1500);
  const std::string current = read_file(env.opt_path);
  const long size = static_cast<long>(saved_size());
  write_file(env.opt_path, current);
  const std::string other_path = env.model_dir + "/other.opt";
  const std::string other = "an option file the user chose to replace\r\n";
  write_file(other_path, other);
  const std::set<std::string> files_before = entries(env.model_dir);
  for (long limit : {0L, 1L, 100L, 4095L, 4096L, 4097L, size / 2, size - 1}) {
    chooser.setNextFileName(other_path);
    auto r = command_with_limit(limit, "MnuFiles2");
    ASSERT_EQ(r.status, 0) << "limit " << limit;
    EXPECT_EQ(read_file(other_path), other) << "limit " << limit;
    EXPECT_TRUE(read_file(env.opt_path) == current) << "limit " << limit;
    EXPECT_EQ(entries(env.model_dir), files_before) << "limit " << limit;
    EXPECT_EQ(r.output, "file error 61\nError: Cannot save file: Disk full\n") << "limit " << limit;
    chooser.script.clear();
  }
  // A new name: nothing of it is left behind.
  chooser.setNextFileName(env.model_dir + "/brand new.opt");
  auto r = command_with_limit(5000, "MnuFiles2");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(entries(env.model_dir), files_before);
}

TEST_F(CrashSafeSave, ASaveIntoAFolderTheUserCannotWriteKeepsTheFileAndSaysWhy) {
  started(10);
  const std::string before = read_file(env.opt_path);
  const std::set<std::string> files_before = entries(env.model_dir);
  ::chmod(env.root.path().c_str(), 0755);  // readable, not writable, for the user below
  state.title1str = "CHANGED";
  state.options_changed = true;
  auto r = run_forked([&](int fd) {
    if (running_as_root() && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 99;
    host.messages.clear();
    trigger("MnuFiles1");
    std::string out;
    for (const auto& m : host.message_texts()) out += m + "\n";
    write_all(fd, out);
    return 0;
  });
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "Error: Cannot save file: Permission denied\n");
  EXPECT_TRUE(read_file(env.opt_path) == before);
  EXPECT_EQ(entries(env.model_dir), files_before);
}

// Kills a child that saves in a loop (titles A and B in turn, each save
// changing the file). The kills are spread evenly over the time of the
// child's first three saves, each at a random moment within its own share,
// so every stage of a save (the temporary file created, each of its blocks
// written, synced, renamed over the old file) is hit without thousands of
// kills. Temporary files a killed save leaves behind are expected (nothing
// runs to remove them) and are counted. The installation is in memory where
// it can be: what is tested is that the file is replaced in one step, and a
// disk would make each save wait for its sync.
class KilledSave : public CrashSafeSave {
 protected:
  KilledSave() : CrashSafeSave(memory_folder()) {}
};

TEST_F(KilledSave, KilledWhileSavingTheFileIsAlwaysTheOldOrTheNewOneInFull) {
  // About 45 KB: a dozen of the writer's 4 KB blocks.
  CVGui& w = started(600);
  auto save = [&](const char* title) {
    state.title1str = title;
    state.options_changed = true;
    w.Update_DefaultOption_File();
  };
  auto t0 = std::chrono::steady_clock::now();
  save("TITLE A");
  const auto one_save =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
          .count();
  const std::string a = read_file(env.opt_path);
  save("TITLE B");
  const std::string b = read_file(env.opt_path);
  save("TITLE A");
  ASSERT_EQ(read_file(env.opt_path), a) << "saving is not repeatable";
  ASSERT_NE(a, b);

  std::mt19937 rng(2026);
  std::uniform_real_distribution<double> within_share(0, 1);
  const int kills = 300;
  const double span_us = double(std::max<long>(300, 3 * one_save));
  int as_a = 0, as_b = 0, mid_save = 0;
  for (int k = 0; k < kills; ++k) {
    const auto delay = std::chrono::microseconds(long(span_us * (k + within_share(rng)) / kills));
    const bool start_with_b = read_file(env.opt_path) == a;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      if (::write(ready[1], "s", 1) != 1) ::_exit(4);  // the loop starts now
      // The file may be the one an earlier child saved, not the one this
      // window saved last: its first save is a save anyway.
      host.choices = {0};
      for (long i = 0;; ++i) {
        try {
          save((i % 2 == 0) == start_with_b ? "TITLE B" : "TITLE A");
        } catch (...) {
          ::_exit(3);
        }
      }
    }
    ::close(ready[1]);
    char started;
    ASSERT_EQ(::read(ready[0], &started, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << status;

    const std::string now = read_file(env.opt_path);
    if (now == a)
      ++as_a;
    else if (now == b)
      ++as_b;
    else
      FAIL() << "kill " << k << ": the option file is partial or missing (" << now.size()
             << " bytes)";
    for (const auto& e : entries(env.model_dir)) {
      if (e.rfind("CV", 0) == 0 && e.size() == 10 && e.substr(6) == ".TMP") {
        ++mid_save;
        fs::remove(env.model_dir + "/" + e);
      }
    }
  }
  std::printf(
      "one save %ld us; %d kills survived: file A %d, file B %d; %d kills landed during a "
      "save\n",
      long(one_save), kills, as_a, as_b, mid_save);
  RecordProperty("kills_survived", kills);
  RecordProperty("kills_during_a_save", mid_save);
  EXPECT_GT(mid_save, kills / 5) << "too few kills landed while a save was under way";
}

// A window ended by SIGTERM, SIGINT or SIGHUP in the middle of File > Save
// leaves the option file as it was and no temporary file beside it, and
// ends by the signal. The child sets up its signals as cv-gui's main does.
class SaveSignal : public CrashSafeSave, public ::testing::WithParamInterface<int> {};

TEST_P(SaveSignal, RemovesTheTemporaryFileAndEndsByTheSignal) {
  const int sig = GetParam();
  CVGui& w = started(60000);
  const std::string before = read_file(env.opt_path);
  const std::set<std::string> files_before = entries(env.model_dir);
  bool caught = false;
  for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int s : {SIGTERM, SIGINT, SIGHUP}) ::signal(s, SIG_DFL);
      prepare_environment();
      for (long i = 0;; ++i) {
        state.title1str = i % 2 ? "TITLE A" : "TITLE B";
        state.options_changed = true;
        try {
          w.Update_DefaultOption_File();
        } catch (...) {
          ::_exit(3);
        }
      }
    }
    if (!stop_mid_save(pid, env.model_dir)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      continue;
    }
    caught = true;
    const int status = signal_stopped(pid, sig);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the window ended with status " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
  }
  ASSERT_TRUE(caught) << "no save was caught while it wrote";
  EXPECT_EQ(entries(env.model_dir), files_before);
  const std::string now = read_file(env.opt_path);
  EXPECT_NE(now.find("Title 1            : "), std::string::npos);
  EXPECT_GE(now.size(), before.size() - 100) << "the option file is partial";
}

INSTANTIATE_TEST_SUITE_P(Signals, SaveSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace cv::test
