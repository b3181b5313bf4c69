// Saving never loses or corrupts the option file. A write failure at every
// point of the writer's output (a file size limit in a child process, so
// each limit makes a different write fail) is reported, and the sequence
// of temporary file and rename then keeps the previous file byte for byte
// and removes the temporary file. A child that saves in a loop and is
// killed with SIGKILL at random moments always leaves the old or the new
// file in full.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "state/option_writer.h"
#include "state/scenario.h"
#include "state/test_files.h"
#include "state/text.h"
#include "support/child_process.h"
#include "support/recording_host.h"

namespace cv {
namespace {

using test::read_file;
using test::RecordingHost;
using test::TempDir;
using test::write_file;

// An option file with every packet the writer rewrites and `free_lines`
// lines the writer only copies, so the output spans many stream buffers.
std::string option_file(int free_lines) {
  std::string f = "Written by Calvane interface at 01/02/2003 4:05 AM\r\n/OPTIONS/\r\n";
  for (const char* l :
       {"Title 1            : OLD", "Title 2            : ", "Fuel RVP for gas   : 9.0",
        "Oxygen Weight %    : 2.0", "Gas sulfur %       : 0.03", "Diesel sulfur %    : 0.05",
        "CNG/LPG sulfur %   : 0.003", "Minimum temper. (F): 60", "Maximum temper. (F): 84",
        "Average temper. (F): 75", "Altitude of region : LOW"})
    f += std::string(l) + "\r\n";
  f += "/END/\r\n/RUNFILES/\r\nMESSAGE            : outputs\\base.msg\r\n/END/\r\n";
  f += "/SOMETHING ELSE/\r\n";
  for (int i = 0; i < free_lines; ++i)
    f += "kept line " + std::to_string(i) + " of a packet this program does not manage\r\n";
  f += "/END/\r\n/STAGE II/\r\nControl Factor     : 0\r\n/END/\r\n";
  return f;
}

// The save as the main window does it: a new temporary file in the option
// file's directory, the writer, then the temporary file renamed over the
// option file in one step; on any failure the temporary file is removed.
bool save_in_place(Scenario& s, Host& host) {
  s.out_opt_dir = s.opt_dir;
  try {
    s.out_opt_file = temp_option_name(s.opt_dir);
  } catch (const HostError& e) {
    host.message("file error " + std::to_string(e.number()), MsgKind::Plain, s.app_title);
    return false;
  }
  const std::string temp = join_path(s.opt_dir, s.out_opt_file);
  const std::string target = join_path(s.opt_dir, s.opt_file);
  if (!write_option_file(s, host) || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    ::closedir(d);
  }
  return names;
}

class CrashSafeSave : public ::testing::Test {
 protected:
  void SetUp() override {
    s.opt_dir = dir.path();
    s.opt_file = "base.opt";
    s.options_changed = true;
    s.title1str = "NEW TITLE";
  }
  // The bytes a successful save of `templ` gives, made in a side directory.
  std::string expected_output(const std::string& templ, const std::string& title) {
    TempDir side;
    write_file(side.file("base.opt"), templ);
    Scenario t = s;
    t.opt_dir = side.path();
    t.title1str = title;
    RecordingHost h;
    EXPECT_TRUE(save_in_place(t, h));
    return read_file(side.file("base.opt"));
  }

  TempDir dir;
  Scenario s;
};

// The file size limits to try: every byte up to 64, around every multiple
// of the stream buffer, just below the end, and some at random.
std::vector<long> limits_below(size_t size) {
  std::set<long> l;
  for (long i = 0; i <= 64 && i < static_cast<long>(size); ++i) l.insert(i);
  for (long k = 4096; k < static_cast<long>(size) + 4096; k += 4096)
    for (long d : {-1L, 0L, 1L})
      if (k + d >= 0 && k + d < static_cast<long>(size)) l.insert(k + d);
  for (long d = 1; d <= 3; ++d) l.insert(static_cast<long>(size) - d);
  std::mt19937 rng(7);
  for (int i = 0; i < 40; ++i) l.insert(static_cast<long>(rng() % size));
  return {l.begin(), l.end()};
}

// Runs fn in a child whose files may grow to `limit` bytes at most; writes
// beyond fail (EFBIG) instead of killing the child. The child reports
// "1" or "0" for fn's result, then the texts of its messages.
test::ChildResult with_file_size_limit(long limit, const std::function<bool(Scenario&, Host&)>& fn,
                                       Scenario& s) {
  return test::run_forked([&](int fd) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit rl{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) return 99;
    RecordingHost host;
    bool ok = fn(s, host);
    std::string out = ok ? "1" : "0";
    for (const auto& m : host.message_texts()) out += "\n" + m;
    test::write_all(fd, out);
    return 0;
  });
}

TEST_F(CrashSafeSave, TheWriterReportsAFailureOfEveryWrite) {
  const std::string templ = option_file(600);
  write_file(dir.file("base.opt"), templ);
  const std::string full = expected_output(templ, s.title1str);
  s.out_opt_dir = dir.path();
  s.out_opt_file = "target.tmp";
  auto write = [](Scenario& sc, Host& h) { return bool(write_option_file(sc, h)); };

  int tried = 0;
  for (long limit : limits_below(full.size())) {
    auto r = with_file_size_limit(limit, write, s);
    ASSERT_EQ(r.status, 0) << "limit " << limit;
    EXPECT_EQ(r.output, "0\nfile error 61") << "limit " << limit;
    EXPECT_EQ(read_file(dir.file("base.opt")), templ) << "limit " << limit;
    ++tried;
  }
  EXPECT_GT(tried, 80);
  // With room for exactly the whole file the write succeeds.
  auto r = with_file_size_limit(static_cast<long>(full.size()), write, s);
  EXPECT_EQ(r.output, "1");
  EXPECT_EQ(read_file(dir.file("target.tmp")), full);
}

TEST_F(CrashSafeSave, AFailedSaveKeepsThePreviousFileAndLeavesNoTemporaryFile) {
  const std::string templ = option_file(600);
  write_file(dir.file("base.opt"), templ);
  const std::string full = expected_output(templ, s.title1str);
  for (long limit : limits_below(full.size())) {
    auto r = with_file_size_limit(limit, save_in_place, s);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "0\nfile error 61") << "limit " << limit;
    ASSERT_EQ(read_file(dir.file("base.opt")), templ) << "limit " << limit;
    ASSERT_EQ(entries(dir.path()), std::set<std::string>{"base.opt"}) << "limit " << limit;
  }
  auto r = with_file_size_limit(static_cast<long>(full.size()), save_in_place, s);
  EXPECT_EQ(r.output, "1");
  EXPECT_EQ(read_file(dir.file("base.opt")), full);
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"base.opt"});
}

// Kills a child that saves in a loop (titles A and B in turn) at random
// moments. The option file must always be the original or one of the two
// saved forms, in full. Temporary files a killed save leaves behind are
// counted and removed.
TEST_F(CrashSafeSave, KilledWhileSavingTheFileIsAlwaysTheOldOrTheNewOneInFull) {
  const std::string original = option_file(5000);  // about 300 KB: a save takes a while
  const std::string a = expected_output(original, "TITLE A");
  const std::string b = expected_output(a, "TITLE B");
  ASSERT_EQ(expected_output(b, "TITLE A"), a) << "saving is not repeatable";
  write_file(dir.file("base.opt"), original);

  // The time of one save, to spread the kills over several saves.
  auto t0 = std::chrono::steady_clock::now();
  {
    TempDir side;
    write_file(side.file("base.opt"), original);
    Scenario t = s;
    t.opt_dir = side.path();
    RecordingHost h;
    save_in_place(t, h);
  }
  auto one_save =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
          .count();
  std::mt19937 rng(12345);
  std::uniform_int_distribution<long> delay(0, std::max<long>(200, 4 * one_save));

  const int kills = 1000;
  int old_seen = 0, a_seen = 0, b_seen = 0, temp_left = 0;
  for (int k = 0; k < kills; ++k) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      RecordingHost host;
      for (long i = 0;; ++i) {
        s.title1str = i % 2 ? "TITLE B" : "TITLE A";
        // A saves over the original or B, B over A: each save changes the file.
        if (!save_in_place(s, host)) ::_exit(3);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << status;

    const std::string now = read_file(dir.file("base.opt"));
    if (now == original)
      ++old_seen;
    else if (now == a)
      ++a_seen;
    else if (now == b)
      ++b_seen;
    else
      FAIL() << "kill " << k << ": option file is partial or missing (" << now.size() << " bytes)";
    for (const auto& e : entries(dir.path())) {
      if (e == "base.opt") continue;
      ASSERT_TRUE(e.size() == 10 && e.rfind("CV", 0) == 0) << "unexpected file " << e;
      ++temp_left;
      std::remove(dir.file(e).c_str());
    }
    // The next child starts from a file the loop's first save changes.
    if (now == a) write_file(dir.file("base.opt"), b);
  }
  RecordProperty("kills", kills);
  RecordProperty("kills_with_temporary_file_left", temp_left);
  std::printf("kills %d: original %d, A %d, B %d; killed mid-save (temporary file left) %d\n",
              kills, old_seen, a_seen, b_seen, temp_left);
  EXPECT_GT(temp_left, 0) << "no kill landed during a save";
}

}  // namespace
}  // namespace cv
