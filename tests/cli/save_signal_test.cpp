// cv-opt save ended by SIGTERM, SIGINT or SIGHUP in the middle of writing
// leaves no temporary file beside OUT and no OUT, and ends by that signal.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "cli/cv_opt_fixture.h"
#include "support/save_signals.h"

extern char** environ;

namespace cv::cli_test {
namespace {

// The base file with a packet the program only copies, large enough that
// writing it takes many writes.
std::vector<std::string> big_lines(const std::string& model) {
  std::vector<std::string> lines = base_lines(model);
  lines.push_back("/MODEL NOTES/");
  for (int i = 0; i < 120000; ++i)
    lines.push_back("note " + std::to_string(i) + ": a line the core model reads and cv-opt keeps");
  lines.push_back("/END/");
  return lines;
}

pid_t start_save(const std::string& opt, const std::string& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {CV_OPT_EXE, "save", opt, "--out", out};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The signals as a terminal delivers them, whatever this process ignores.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  if (::posix_spawn(&pid, CV_OPT_EXE, &actions, &attr, argv.data(), environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

class SaveSignal : public CvOptTest, public ::testing::WithParamInterface<int> {};

TEST_P(SaveSignal, RemovesTheTemporaryFileAndEndsByTheSignal) {
  const int sig = GetParam();
  write_opt(big_lines(model));
  const std::string out = model + "/out.opt";
  bool caught = false;
  for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
    pid_t pid = start_save(opt, out);
    ASSERT_GT(pid, 0);
    if (!test::stop_mid_save(pid, model)) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      ::unlink(out.c_str());
      continue;  // the save ended before it was seen
    }
    caught = true;
    const int status = test::signal_stopped(pid, sig);
    ASSERT_TRUE(WIFSIGNALED(status)) << "cv-opt ended with status " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
  }
  ASSERT_TRUE(caught) << "no save was caught while it wrote";
  EXPECT_EQ(test::temp_files_in(model), std::vector<std::string>{});
  EXPECT_FALSE(exists(out));
}

INSTANTIATE_TEST_SUITE_P(Signals, SaveSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace cv::cli_test
