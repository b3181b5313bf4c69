// The program started as a user starts it: the whole start-up sequence of
// cv-gui's main() (application, window, configuration, option file), on the
// offscreen platform and on a real X server (Xvfb), where the window
// system's own services take part. The probe ends once the main window's
// first frame is on the screen with the demo's option file read: status 0,
// or 3 when the file was not read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/demo_layout.h"
#include "support/scratch_dir.h"

namespace cv::test {
namespace {

using Env = std::map<std::string, std::string>;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Started {
  pid_t pid = -1;
  int read_fd = -1;  // the child's end of this pipe is its descriptor 3, when asked for
};

// Starts argv[0] with the environment changed, its output (both streams)
// going to log.
Started start(const std::vector<std::string>& args, const Env& changes, const std::string& log,
              bool pipe_on_3 = false) {
  std::vector<std::string> arg_texts = args;
  std::vector<char*> argv = c_strings(arg_texts);
  std::vector<std::string> env_texts = environment_with(changes);
  std::vector<char*> envp = c_strings(env_texts);

  Started s;
  int fds[2] = {-1, -1};
  if (pipe_on_3 && ::pipe2(fds, O_CLOEXEC) != 0) return s;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (pipe_on_3) posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawnp(&s.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (pipe_on_3) {
    ::close(fds[1]);
    s.read_fd = fds[0];
  }
  return s;
}

// The child's exit status; nullopt when it did not end within the time (it
// is then killed) or ended by a signal.
std::optional<int> wait_for(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

// A virtual X server on a display it chooses itself (-displayfd), ended
// with the object. display() is empty when none could be started.
class VirtualScreen {
 public:
  explicit VirtualScreen(const std::string& log) {
    Started s =
        start({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"}, {},
              log, true);
    pid_ = s.pid;
    if (s.read_fd < 0) return;
    std::string number;
    char c = 0;
    while (::read(s.read_fd, &c, 1) == 1 && c != '\n') number += c;
    ::close(s.read_fd);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualScreen() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    wait_for(pid_, std::chrono::seconds(10));
  }
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

bool xvfb_installed() {
  return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

struct Platform {
  const char* name;
  bool x_server;
};

void PrintTo(const Platform& p, std::ostream* os) {
  *os << p.name;
}

// The environment of a program run in dir: its runtime, settings and state
// folders there, on the platform named.
Env program_environment(const ScratchDir& dir, const char* platform) {
  const std::string runtime = dir.make_dir("runtime");
  ::chmod(runtime.c_str(), 0700);
  return {{"XDG_RUNTIME_DIR", runtime},
          {"XDG_CONFIG_HOME", dir.file("config")},
          {"XDG_STATE_HOME", dir.file("state")},
          {"QT_QPA_PLATFORM", platform}};
}

class ProgramStart : public ::testing::TestWithParam<Platform> {};

TEST_P(ProgramStart, ShowsItsFirstFrameWithTheDemoRead) {
  ScratchDir dir("cvgui-start");
  ASSERT_TRUE(lay_out_demo(dir.file("demo")));
  Env env = program_environment(dir, GetParam().name);

  std::optional<VirtualScreen> screen;
  if (GetParam().x_server) {
    if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps tests)";
    screen.emplace(dir.file("xvfb.log"));
    ASSERT_FALSE(screen->display().empty()) << read_text(dir.file("xvfb.log"));
    env["DISPLAY"] = screen->display();
  }

  const std::string log = dir.file("probe.log");
  Started probe = start({FIRST_FRAME_PROBE, "--home", dir.file("demo")}, env, log);
  ASSERT_GT(probe.pid, 0);
  EXPECT_EQ(wait_for(probe.pid, std::chrono::seconds(120)), 0) << read_text(log);
}

INSTANTIATE_TEST_SUITE_P(Platforms, ProgramStart,
                         ::testing::Values(Platform{"offscreen", false}, Platform{"xcb", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --version and --help end the program from within its start-up, with the
// window system connected: status 0 every time. The end must not find a
// thread of the start-up in the middle of its work (it did about one time
// in twenty), so each is run many times.
TEST(ProgramCommandLine, VersionAndHelpEndCleanlyOnAnXServer) {
  if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps tests)";
  ScratchDir dir("cvgui-options");
  Env env = program_environment(dir, "xcb");
  VirtualScreen screen(dir.file("xvfb.log"));
  ASSERT_FALSE(screen.display().empty()) << read_text(dir.file("xvfb.log"));
  env["DISPLAY"] = screen.display();
  const std::string log = dir.file("cv-gui.log");
  for (const char* option : {"--version", "--help"}) {
    for (int run = 0; run < 30; ++run) {
      Started program = start({CV_GUI_EXE, option}, env, log);
      ASSERT_GT(program.pid, 0);
      ASSERT_EQ(wait_for(program.pid, std::chrono::seconds(60)), 0)
          << option << ", run " << run << ":\n"
          << read_text(log);
    }
  }
  EXPECT_NE(read_text(log).find("--home"), std::string::npos) << read_text(log);
}

}  // namespace
}  // namespace cv::test
