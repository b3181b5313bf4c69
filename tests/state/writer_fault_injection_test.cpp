// The writer reports a failure of every write it makes: a file size limit
// in a child process makes a different write fail for each limit (the first
// line, a copied line, a rewritten packet, a buffer flush, the final flush),
// and the file it was to replace keeps its previous content, with no
// temporary file left beside it (tests/shell/crash_safe_save_test.cpp does
// the same through the window).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "state/option_writer.h"
#include "state/scenario.h"
#include "state/test_files.h"
#include "support/child_process.h"
#include "support/fault_points.h"
#include "support/recording_host.h"

namespace cv {
namespace {

using test::read_file;
using test::RecordingHost;
using test::TempDir;
using test::write_file;

// An option file with packets the writer rewrites and `free_lines` lines it
// only copies, so the output spans many stream buffers.
std::string option_file(int free_lines) {
  std::string f = "Written by Calvane interface at 01/02/2003 4:05 AM\r\n/OPTIONS/\r\n";
  for (int i = 0; i < 11; ++i) f += "Value " + std::to_string(i) + "            : OLD\r\n";
  f += "/END/\r\n/RUNFILES/\r\nMESSAGE            : outputs\\base.msg\r\n/END/\r\n";
  f += "/SOMETHING ELSE/\r\n";
  for (int i = 0; i < free_lines; ++i)
    f += "kept line " + std::to_string(i) + " of a packet this program does not manage\r\n";
  f += "/END/\r\n/STAGE II/\r\nControl Factor     : 0\r\n/END/\r\n";
  return f;
}

std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

// "1" or "0" for the writer's result, then the texts of its messages.
std::string write_and_report(Scenario& s) {
  RecordingHost host;
  std::string out = write_option_file(s, host) ? "1" : "0";
  for (const auto& m : host.message_texts()) out += "\n" + m;
  return out;
}

TEST(WriterFaultInjection, TheWriterReportsAFailureOfEveryWrite) {
  TempDir dir;
  const std::string templ = option_file(600);
  write_file(dir.file("base.opt"), templ);
  Scenario s;
  s.opt_dir = s.out_opt_dir = dir.path();
  s.opt_file = "base.opt";
  s.out_opt_file = "target.tmp";
  s.options_changed = true;
  s.title1str = "NEW TITLE";
  ASSERT_EQ(write_and_report(s), "1");
  const std::string full = read_file(dir.file("target.tmp"));

  int tried = 0;
  for (long limit : test::limits_below(full.size(), 64, 40, 7)) {
    auto r = test::run_with_file_size_limit(limit, [&] { return write_and_report(s); });
    ASSERT_EQ(r.status, 0) << "limit " << limit;
    EXPECT_EQ(r.output, "0\nfile error 61") << "limit " << limit;
    EXPECT_EQ(read_file(dir.file("base.opt")), templ) << "limit " << limit;
    EXPECT_EQ(read_file(dir.file("target.tmp")), full) << "limit " << limit;
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"base.opt", "target.tmp"}))
        << "limit " << limit;
    ++tried;
  }
  EXPECT_GT(tried, 80);
  // With room for exactly the whole file the write succeeds.
  s.title1str = "TITLE NEW";  // as long as the first one
  auto r = test::run_with_file_size_limit(static_cast<long>(full.size()),
                                          [&] { return write_and_report(s); });
  EXPECT_EQ(r.output, "1");
  std::string expected = full;
  expected.replace(full.find("NEW TITLE"), 9, "TITLE NEW");
  EXPECT_EQ(read_file(dir.file("target.tmp")), expected);
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"base.opt", "target.tmp"}));
}

}  // namespace
}  // namespace cv
