// Times two programs as whole processes, in turn (A B A B ...), and prints
// one row: A's and B's median times and the ratio A/B of each pair, as
// minimum, median and maximum. Pairs taken side by side hold when the
// machine's speed drifts, as it does on a machine others use too.
//
//   process_pairs --measure TEXT --goal RATIO [--runs N] [--warmup N]
//                 [--stdout FILE] [--sync-floor] -- A ARGS... --vs B ARGS...
//
// Each run's standard output goes to a file of its command's own, FILE.a for A
// and FILE.b for B (made anew for every run, so each command pays for
// replacing its own last output and never for the other's; default
// /dev/null), and its standard error to /dev/null. With --sync-floor, B's
// output is made durable as a careful save makes its file (FILE and its
// folder synced to the disk) before B's run counts as done. A run that does not end
// with status 0 stops the measure: the row says which command failed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "figures.h"

extern char** environ;

namespace {

struct Args {
  std::string measure;
  double goal = 0;
  int runs = 15;
  int warmup = 2;
  std::string out = "/dev/null";
  bool sync_floor = false;
  std::vector<std::string> a, b;
};

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr,
               "process_pairs: %s\nusage: process_pairs --measure TEXT --goal RATIO [--runs N] "
               "[--warmup N] [--stdout FILE] -- A ARGS... --vs B ARGS...\n",
               why);
  std::exit(2);
}

Args parse(int argc, char** argv) {
  Args a;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const std::string o = argv[i];
    if (o == "--sync-floor") {
      a.sync_floor = true;
      continue;
    }
    if (i + 1 >= argc) usage(("a value is missing after " + o).c_str());
    const char* v = argv[++i];
    if (o == "--measure")
      a.measure = v;
    else if (o == "--goal")
      a.goal = std::atof(v);
    else if (o == "--runs")
      a.runs = std::atoi(v);
    else if (o == "--warmup")
      a.warmup = std::atoi(v);
    else if (o == "--stdout")
      a.out = v;
    else
      usage(("unknown option " + o).c_str());
  }
  bool second = false;
  for (++i; i < argc; ++i) {
    if (std::strcmp(argv[i], "--vs") == 0 && !second) {
      second = true;
      continue;
    }
    (second ? a.b : a.a).push_back(argv[i]);
  }
  if (a.measure.empty() || a.goal <= 0 || a.runs < 1 || a.a.empty() || a.b.empty())
    usage("the measure, the goal and both commands are needed");
  return a;
}

// One run of the command; its wall time in milliseconds, or a negative
// value when it could not start or did not end with status 0. cpu_ms gets
// the processor time it used (user and system), which other work on the
// machine disturbs less than the wall time.
// Syncs the file and its folder to the disk.
void sync_to_disk(const std::string& file) {
  for (const std::string& p : {file, file.substr(0, file.rfind('/') + 1) + "."}) {
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) continue;
    ::fsync(fd);
    ::close(fd);
  }
}

double run_once(const std::vector<std::string>& cmd, const std::string& out, double& cpu_ms,
                bool sync = false) {
  std::vector<char*> argv;
  for (const auto& w : cmd) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  auto ms_of = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  cpu_ms = ms_of(usage.ru_utime) + ms_of(usage.ru_stime);
  if (sync) sync_to_disk(out);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? ms : -1;
}

// The file a command's standard output goes to: FILE with the command's
// suffix, or /dev/null itself.
std::string output_of(const std::string& out, const char* suffix) {
  return out == "/dev/null" ? out : out + suffix;
}

std::string joined(const std::vector<std::string>& cmd) {
  std::string s;
  for (const auto& w : cmd) s += (s.empty() ? "" : " ") + w;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const Args args = parse(argc, argv);
  std::vector<double> ta, tb, cpu_ratios;
  for (int i = 0; i < args.warmup + args.runs; ++i) {
    double cpu_a = 0, cpu_b = 0;
    const double x = run_once(args.a, output_of(args.out, ".a"), cpu_a);
    const double y = run_once(args.b, output_of(args.out, ".b"), cpu_b, args.sync_floor);
    if (x < 0 || y < 0) {
      cv::bench::print_skipped_row(args.measure, "failed: " + joined(x < 0 ? args.a : args.b));
      return 1;
    }
    if (i < args.warmup) continue;
    ta.push_back(x);
    tb.push_back(y);
    if (cpu_b > 0) cpu_ratios.push_back(cpu_a / cpu_b);
  }
  cv::bench::print_ratio_row(args.measure, ta, tb, args.goal,
                             "cpu " + cv::bench::fixed(cv::bench::spread(cpu_ratios).median, 2));
  return 0;
}
