// cv-gui.ini files that are not configurations: binary junk, empty,
// truncated, one enormous line, a directory, unreadable, a symlink loop, a
// pipe, a device. Start-up ends with one of its own messages (a path that
// "does not exist", or the first start's questions when there is no file to
// read), or, for a file it cannot read, logs " Main error" as start-up
// failures do; never a crash or a hang. Each start runs in a child process
// with a time limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "support/child_process.h"
#include "support/gui/shell_env.h"
#include "support/hostile_fs.h"

namespace cv::test {
namespace {

using ::testing::EndsWith;

enum class Expect {
  DoesNotExist,  // a value fails its check: "... does not exist. Correct cv-gui.ini and retry."
  FirstStart,    // no file to read: the first start's questions (cancelled here)
  MainError,     // the file cannot be read: " Main error" in the log
};

struct ConfigCase {
  const char* name;
  std::function<void(const std::string& ini)> make;
  Expect expect;
  bool unprivileged = false;
};

class HostileConfig : public ShellTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(HostileConfig, StartUpEndsWithItsOwnMessagesNeverCrashesOrHangs) {
  const std::string ini = env.ini_path();
  GetParam().make(ini);
  if (GetParam().unprivileged) {  // the unprivileged start must still reach its log
    ::chmod(env.root.path().c_str(), 0755);
    ::chmod(env.home.c_str(), 0777);
  }
  window();
  auto r = run_forked(
      [&](int fd) {
        if (GetParam().unprivileged && running_as_root() && (::setgid(65534) || ::setuid(65534)))
          return 99;
        std::string out;
        try {
          gui->startup();
          out = "open";
        } catch (const ProcessEnded&) {
          out = "ended";
        }
        // Long messages are cut to their ends.
        for (const auto& m : host.message_texts())
          out += "\x1e" + (m.size() <= 400 ? m : m.substr(0, 200) + m.substr(m.size() - 200));
        write_all(fd, out);
        return 0;
      },
      30);
  ASSERT_EQ(r.status, 0) << (r.status == -2 ? "start-up did not end" : "start-up crashed");
  const std::string& out = r.output;
  std::string log;
  for (const auto& l : env.log_lines()) log += l + "\n";
  switch (GetParam().expect) {
    case Expect::DoesNotExist:
      EXPECT_EQ(out.rfind("ended\x1e", 0), 0u) << out;
      EXPECT_NE(out.find(" does not exist. Correct cv-gui.ini and retry."), std::string::npos)
          << out.substr(0, 300);
      break;
    case Expect::FirstStart:
      EXPECT_EQ(out.rfind("ended\x1eMust select Model", 0), 0u) << out;
      break;
    case Expect::MainError:
      EXPECT_EQ(out.rfind("open", 0), 0u) << out;
      EXPECT_NE(log.find(" Main error 70\n"), std::string::npos) << log;
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HostileConfig,
    ::testing::Values(
        ConfigCase{"BinaryJunk",
                   [](const std::string& ini) { write_bytes(ini, junk_bytes(50000)); },
                   Expect::DoesNotExist},
        ConfigCase{"Empty", [](const std::string& ini) { write_bytes(ini, ""); },
                   Expect::DoesNotExist},
        ConfigCase{
            "TruncatedAfterTwoLines",
            [](const std::string& ini) { write_bytes(ini, "/nowhere\t:model directory\r\nmo"); },
            Expect::DoesNotExist},
        // 4 MB, a thousand times the longest path, in one line.
        ConfigCase{"OneEnormousLine",
                   [](const std::string& ini) { write_bytes(ini, std::string(4 << 20, 'q')); },
                   Expect::DoesNotExist},
        ConfigCase{"Directory", [](const std::string& ini) { ::mkdir(ini.c_str(), 0755); },
                   Expect::FirstStart},
        ConfigCase{"SymlinkLoop",
                   [](const std::string& ini) { make_symlink_loop(ini, ini + ".other"); },
                   Expect::FirstStart},
        ConfigCase{"NamedPipe", [](const std::string& ini) { ::mkfifo(ini.c_str(), 0644); },
                   Expect::FirstStart},
        ConfigCase{"LinkToAnEndlessDevice",
                   [](const std::string& ini) { ::symlink("/dev/zero", ini.c_str()); },
                   Expect::FirstStart},
        ConfigCase{"Unreadable",
                   [](const std::string& ini) {
                     write_bytes(ini, "x\t:model directory\r\n");
                     ::chmod(ini.c_str(), 0);
                   },
                   Expect::MainError, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace cv::test
