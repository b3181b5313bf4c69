// Start-up of the program as a whole process: from starting it to the main
// window shown with the demo option file read. Next to it, in the same run,
// a process that only shows an empty Qt main window, and one that shows a
// main window with a menu and a line of text (the first text shown is what
// loads the fonts). All are this same executable started again in a child
// mode, so they load the same libraries; the cv-gui child builds the program
// exactly as cv-gui's main() does. Each child ends as soon as its window is
// on the screen, without taking its objects down, as cv-gui ends.
//
// The platform is the one QT_QPA_PLATFORM names; without it, xcb when
// DISPLAY is set and offscreen otherwise.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/program.h"
#include "support/demo_layout.h"

extern char** environ;

namespace {

constexpr const char* child_cvgui = "--child-cvgui";
constexpr const char* child_empty = "--child-empty";
constexpr const char* child_text = "--child-text";

// Processes events until the window is on the screen (10 s at most).
bool wait_exposed(QWidget& w) {
  QElapsedTimer t;
  t.start();
  while (!(w.windowHandle() && w.windowHandle()->isExposed())) {
    if (t.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  QCoreApplication::processEvents();
  return true;
}

// Start-up ends with the window on the screen: the child then ends at once,
// as cv-gui itself ends, without taking its objects down.
[[noreturn]] void end_child(int status) {
  std::fflush(nullptr);
  ::_exit(status);
}

[[noreturn]] void run_cvgui_child(int argc, char** argv, const std::string& home) {
  QApplication app(argc, argv);
  cv::set_application_identity();
  cv::Program program(cv::choose_host_dirs(home, home));
  program.start();
  if (!wait_exposed(program.window)) program.host.end_process(2);
  // The option file must have been read for the run to count. The child
  // ends as cv-gui does (through Fini): lock and log let go, objects left.
  program.host.end_process((!program.state.title1str.empty() && program.state.has_runfiles) ? 0
                                                                                            : 3);
}

// The reference: an empty main window; with text, a main window with a
// menu and a line of text, which is where the fonts are first loaded.
[[noreturn]] void run_empty_child(int argc, char** argv, bool with_text) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(640, 480);
  if (with_text) {
    window.menuBar()->addMenu("&File")->addAction("E&xit");
    window.setCentralWidget(new QLabel("Simulation Run Title       : "));
  }
  window.show();
  end_child(wait_exposed(window) ? 0 : 2);
}

std::string self_exe() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Starts this executable in a child mode and waits for it; its exit status,
// or -1 when it had to be stopped after 30 s. cpu_seconds receives the
// processor time the child used (user and system): a figure that other
// work on the machine disturbs less than the elapsed time.
int run_child(const std::vector<std::string>& args, double& cpu_seconds) {
  std::string exe = self_exe();
  std::vector<char*> argv{exe.data()};
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  struct rusage usage {};
  for (;;) {
    pid_t r = ::wait4(pid, &status, WNOHANG, &usage);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The demo, laid out on first use and removed at the end of the run.
std::string laid_out_demo;

const std::string& demo_home() {
  if (laid_out_demo.empty()) {
    std::string dir = (std::filesystem::temp_directory_path() / "cv-gui-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) return laid_out_demo;
    if (cv::test::lay_out_demo(dir))
      laid_out_demo = dir;
    else
      std::filesystem::remove_all(dir);
  }
  return laid_out_demo;
}

// The elapsed time per start (the benchmark's time) and, as the counter
// child_cpu_ms, the child's processor time per start.
void measure(benchmark::State& state, const std::vector<std::string>& args) {
  double cpu_total = 0;
  for (auto _ : state) {
    double cpu = 0;
    int rc = run_child(args, cpu);
    if (rc != 0) {
      state.SkipWithError(("child ended with status " + std::to_string(rc)).c_str());
      break;
    }
    cpu_total += cpu;
  }
  state.counters["child_cpu_ms"] =
      benchmark::Counter(cpu_total * 1000, benchmark::Counter::kAvgIterations);
}

void BM_EmptyQtMainWindowProcess(benchmark::State& state) {
  measure(state, {child_empty});
}

void BM_QtMainWindowWithTextProcess(benchmark::State& state) {
  measure(state, {child_text});
}

void BM_CvGuiStartupProcess(benchmark::State& state) {
  const std::string& home = demo_home();
  if (home.empty()) {
    state.SkipWithError("the demo could not be laid out (scripts/lay-out-demo)");
    return;
  }
  measure(state, {child_cvgui, home});
}

BENCHMARK(BM_EmptyQtMainWindowProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_QtMainWindowWithTextProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CvGuiStartupProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (argc >= 3 && std::strcmp(argv[1], child_cvgui) == 0) {
    int qt_argc = 1;
    run_cvgui_child(qt_argc, argv, argv[2]);
  }
  if (argc >= 2 &&
      (std::strcmp(argv[1], child_empty) == 0 || std::strcmp(argv[1], child_text) == 0)) {
    int qt_argc = 1;
    run_empty_child(qt_argc, argv, std::strcmp(argv[1], child_text) == 0);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Leave no demo copy behind.
  if (!laid_out_demo.empty()) std::filesystem::remove_all(laid_out_demo);
  return 0;
}
