// Option files that are not option files: binary junk, empty, truncated at
// any byte, a directory, unreadable, a symlink loop, on a drive that has
// vanished, a pipe, a device. Each read ends with a clear message (the
// program's own texts where the format defines one), never a crash, a hang
// or unbounded memory. Every case runs in a child process with a time
// limit, so a hang fails the test instead of stopping it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "base/text.h"
#include "state/option_files.h"
#include "state/option_reader.h"
#include "state/region_rules.h"
#include "state/scenario.h"
#include "support/child_process.h"
#include "support/fake_reports_db.h"
#include "support/fake_shell.h"
#include "support/hostile_fs.h"
#include "support/recording_host.h"

namespace cv {
namespace {

using ::testing::StartsWith;

struct Outcome {
  bool ended = false;
  std::vector<std::string> messages;
};

// Reads dir/base.opt as the program does after File > Open (the user then
// cancels any request for another file) and reports what the user saw.
Outcome read_option_file_at(const std::string& dir, const std::string& name) {
  Scenario s;
  s.model_dir = s.opt_dir = dir;
  s.opt_file = name;
  load_state_table(s);
  test::RecordingHost host;
  test::FakeReportsDb db;
  test::program_lookups(db);
  test::FakeShell shell;
  Services sv{s, host, db, shell};
  Outcome o;
  try {
    read_option_file(sv);
  } catch (const ProcessEnded&) {
    o.ended = true;
  }
  o.messages = host.message_texts();
  return o;
}

// The same in a child process (as user nobody when unprivileged) with a
// time limit of 20 seconds.
struct ChildOutcome {
  int status;
  Outcome outcome;
};

ChildOutcome read_in_child(const std::string& dir, const std::string& name,
                           bool unprivileged = false) {
  auto r = test::run_forked(
      [&](int fd) {
        if (unprivileged && test::running_as_root() && (::setgid(65534) || ::setuid(65534)))
          return 99;
        Outcome o = read_option_file_at(dir, name);
        std::string out = o.ended ? "1" : "0";
        for (const auto& m : o.messages) out += '\x1e' + m;
        test::write_all(fd, out);
        return 0;
      },
      20);
  ChildOutcome c{r.status, {}};
  if (r.status != 0 || r.output.empty()) return c;
  c.outcome.ended = r.output[0] == '1';
  size_t at = 1;
  while (at < r.output.size()) {
    size_t next = r.output.find('\x1e', at + 1);
    c.outcome.messages.push_back(r.output.substr(at + 1, next - at - 1));
    at = next == std::string::npos ? r.output.size() : next;
  }
  return c;
}

struct HostileCase {
  const char* name;
  std::function<void(const test::HostileDir&)> make;  // creates base.opt
  const char* first_message;                          // its beginning
  bool unprivileged = false;
};

class HostileOptionFile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileOptionFile, GivesAClearMessageAndNeverHangsOrCrashes) {
  test::HostileDir d("opt");
  GetParam().make(d);
  ChildOutcome c = read_in_child(d.path(), "base.opt", GetParam().unprivileged);
  ASSERT_EQ(c.status, 0) << (c.status == -2 ? "the read did not end" : "the reader crashed");
  EXPECT_FALSE(c.outcome.ended);
  ASSERT_FALSE(c.outcome.messages.empty());
  EXPECT_THAT(c.outcome.messages[0], StartsWith(GetParam().first_message));
}

const char* const no_packets = "No packets found in the file: ";

INSTANTIATE_TEST_SUITE_P(
    Kinds, HostileOptionFile,
    ::testing::Values(
        HostileCase{
            "BinaryJunk",
            [](const auto& d) { test::write_bytes(d / "base.opt", test::junk_bytes(70000)); },
            no_packets},
        HostileCase{"Empty", [](const auto& d) { test::write_bytes(d / "base.opt", ""); },
                    no_packets},
        // A line beyond the limit of a line is a failure of the read, not
        // the end of the file.
        HostileCase{
            "OneHugeLine",
            [](const auto& d) { test::write_bytes(d / "base.opt", std::string(20 << 20, 'x')); },
            "Read options error A line is longer than 1 MB, the most an option file line may "
            "hold14"},
        HostileCase{"Directory", [](const auto& d) { ::mkdir((d / "base.opt").c_str(), 0755); },
                    "Read options error "},
        HostileCase{"Unreadable",
                    [](const auto& d) {
                      test::write_bytes(d / "base.opt", test::OptionFile().text());
                      ::chmod((d / "base.opt").c_str(), 0);
                    },
                    "Read options error Permission denied70", true},
        HostileCase{"SymlinkLoop",
                    [](const auto& d) { test::make_symlink_loop(d / "base.opt", d / "other.opt"); },
                    "Read options error "},
        HostileCase{"DanglingLink",
                    [](const auto& d) {
                      ASSERT_EQ(::symlink((d / "gone.opt").c_str(), (d / "base.opt").c_str()), 0);
                    },
                    "Cannot find options file: "},
        HostileCase{"NamedPipe", [](const auto& d) { ::mkfifo((d / "base.opt").c_str(), 0644); },
                    "Read options error "},
        HostileCase{
            "LinkToAnEndlessDevice",
            [](const auto& d) { ASSERT_EQ(::symlink("/dev/zero", (d / "base.opt").c_str()), 0); },
            "Read options error "}),
    [](const auto& info) { return info.param.name; });

TEST(HostileOptionFile, AVanishedDriveIsAFileThatCannotBeFound) {
  test::HostileDir d("drive");
  ::setenv("CVGUI_DRIVE_V", (d / "unplugged").c_str(), 1);
  ChildOutcome c = read_in_child("V:\\RUNS", "BASE.OPT");
  ::unsetenv("CVGUI_DRIVE_V");
  ASSERT_EQ(c.status, 0);
  EXPECT_THAT(c.outcome.messages,
              ::testing::ElementsAre("Cannot find options file: v:\\runs\\base.opt"));
}

// Every prefix of a complete file: the read completes, or ends the program
// after one of the format's own fatal messages. Nothing else escapes.
TEST(HostileOptionFile, ATruncatedFileAtAnyByteIsReadOrRefusedWithTheFormatsMessages) {
  test::HostileDir d("truncated");
  const std::string full = test::OptionFile().text();
  const std::vector<std::string> fatal = {
      "Runfile descriptor not found ", "Period type not recognized ", "Summation type not Known ",
      "***************Period error ", "Region "};
  int ended = 0;
  for (size_t n = 0; n <= full.size(); ++n) {
    test::write_bytes(d / "base.opt", full.substr(0, n));
    Outcome o;
    ASSERT_NO_THROW(o = read_option_file_at(d.path(), "base.opt")) << "cut at " << n;
    if (!o.ended) continue;
    ++ended;
    ASSERT_FALSE(o.messages.empty()) << "cut at " << n;
    bool known = false;
    for (const auto& f : fatal) known = known || o.messages.back().rfind(f, 0) == 0;
    EXPECT_TRUE(known) << "cut at " << n << ": " << o.messages.back();
  }
  EXPECT_GT(ended, 0);  // a cut inside /PERIOD/ ends the program, as the format says
}

// Junk lines inside every packet: the program keeps going or ends after its
// own message, also with NUL bytes, high bytes and very long values.
TEST(HostileOptionFile, JunkInsidePacketsIsReadWithoutCrashing) {
  test::HostileDir d("junkpackets");
  const char* headers[] = {"/OPTIONS/",         "/PERIOD/",           "/REGION/",
                           "/ALLOC FILES/",     "/POP FILES/",        "/GROWTH FILES/",
                           "/EMFAC FILES/",     "/RUNFILES/",         "/STAGE II/",
                           "/SOURCE CATEGORY/", "/DETERIORATE FILES/"};
  for (unsigned seed = 1; seed <= 3; ++seed) {
    for (const char* h : headers) {
      std::string junk = test::junk_bytes(3000, seed);
      test::write_bytes(d / "base.opt", std::string(h) + "\r\n" + junk + "\r\n" +
                                            std::string(100000, 'A') + ":" +
                                            std::string(100000, 'B') + "\r\n/END/\r\n");
      ASSERT_NO_THROW(read_option_file_at(d.path(), "base.opt")) << h << " seed " << seed;
    }
  }
}

}  // namespace
}  // namespace cv
