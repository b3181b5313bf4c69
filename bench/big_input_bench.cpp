// Big option files: one of 200 MB of ordinary lines and one whose title is
// a single line of 100 MB, each read into the scenario and written back
// (the template merged with the scenario, its /OPTIONS/ packet rewritten),
// next to files a tenth of their size. Every read and write runs in a child
// process, so its peak memory is measured on its own (wait4's ru_maxrss,
// less that of a child that does nothing). The figures to look at: the
// memory over the longest line (it must stay a small multiple) and the time
// growth from the small to the big file (10 times the input may take at
// most 12 times as long).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/host.h"
#include "platform/reports_db.h"
#include "quiet_host.h"
#include "state/option_reader.h"
#include "state/option_writer.h"
#include "state/scenario.h"
#include "state/services.h"

namespace {

namespace fsys = std::filesystem;

constexpr long long mb = 1 << 20;

using cv::bench::NoShell;
using cv::bench::QuietHost;

// The region is the whole country, so no lookup reaches the database.
class NoDb : public cv::ReportsDb {
 public:
  void open(const std::string&) override { open_ = true; }
  void close() override { open_ = false; }
  bool is_open() const override { return open_; }
  std::unique_ptr<cv::Recordset> query(const std::string&,
                                       const std::vector<std::string>&) override {
    throw cv::DbError(3078, "no tables here");
  }

 private:
  bool open_ = false;
};

enum Shape { many_lines = 0, one_long_line = 1 };

void write_packets(std::ofstream& out, const std::string& title) {
  out << "Written by Calvane interface at 1/2/1997 10:00:00 AM\r\n/OPTIONS/\r\n"
      << "Title 1            : " << title << "\r\n"
      << "Title 2            : big input\r\nFuel RVP for gas   : 9.0\r\n"
      << "Oxygen Weight %    : 2.0\r\nGas sulfur %       : 0.0339\r\n"
      << "Diesel sulfur %    : 0.33\r\nCNG/LPG sulfur %   : 0.003\r\n"
      << "Minimum temper. (F): 60\r\nMaximum temper. (F): 84\r\nAverage temper. (F): 75\r\n"
      << "Altitude of region : LOW\r\n/END/\r\n/PERIOD/\r\nPeriod type        : Annual\r\n"
      << "Summation type     : Typical day\r\nYear of episode    : 1996\r\n"
      << "Season of year     : \r\nMonth of year      : \r\nWeekday or weekend : Weekday\r\n"
      << "/END/\r\n/REGION/\r\nRegion Level       : US TOTAL\r\n/END/\r\n"
      << "/ALLOC FILES/\r\n/END/\r\n/POP FILES/\r\n/END/\r\n/EMFAC FILES/\r\n/END/\r\n"
      << "/RUNFILES/\r\nMESSAGE            : outputs\\big.msg\r\n"
      << "OUTPUT DATA        : outputs\\big.out\r\n/END/\r\n";
}

// The input file of that shape and size (made once, kept in the build tree).
std::string input_file(Shape shape, long long bytes) {
  const fsys::path dir = fsys::path(CVGUI_BINARY_DIR) / "big-input";
  fsys::create_directories(dir);
  const fsys::path path =
      dir / ((shape == many_lines ? "lines-" : "long-") + std::to_string(bytes / mb) + "mb.opt");
  if (fsys::exists(path) && static_cast<long long>(fsys::file_size(path)) >= bytes) return path;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (shape == one_long_line) {
    write_packets(out, std::string(static_cast<size_t>(bytes), 'T'));
  } else {
    write_packets(out, "BIG INPUT");
    out << "/MODEL NOTES/\r\n";
    long long written = 0;
    char line[128];
    for (long long i = 0; written < bytes; ++i) {
      int n =
          std::snprintf(line, sizeof line,
                        "note %09lld: a line the core model reads and this program keeps\r\n", i);
      out.write(line, n);
      written += n;
    }
    out << "/END/\r\n";
  }
  return path;
}

struct Measured {
  double seconds = 0;
  long peak_kb = 0;
  bool ok = false;
};

// Reads the file and writes it back, in a child; its time and peak memory.
Measured read_and_write_in_child(const std::string& path, bool do_work) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    double seconds = 0;
    bool ok = true;
    if (do_work) {
      auto t0 = std::chrono::steady_clock::now();
      cv::Scenario s;
      QuietHost host;
      NoDb db;
      NoShell shell;
      cv::Services sv{s, host, db, shell};
      s.model_dir = s.opt_dir = fsys::path(path).parent_path().string();
      s.opt_file = fsys::path(path).filename().string();
      cv::read_option_file(sv);
      s.options_changed = true;
      s.out_opt_dir = s.opt_dir;
      s.out_opt_file = "written.opt";
      ok = host.messages.empty() && cv::write_option_file(s, host).ok;
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%d %.9f", ok ? 1 : 0, seconds);
    ssize_t w = ::write(fds[1], buf, static_cast<size_t>(n));
    ::_exit(w == n ? 0 : 1);
  }
  ::close(fds[1]);
  char buf[64] = {};
  ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
  ::close(fds[0]);
  int status = 0;
  rusage ru{};
  ::wait4(pid, &status, 0, &ru);
  Measured m;
  int ok = 0;
  if (n > 0 && std::sscanf(buf, "%d %lf", &ok, &m.seconds) == 2) m.ok = ok == 1;
  m.peak_kb = ru.ru_maxrss;
  return m;
}

std::map<std::pair<int, long long>, double>& best_times() {
  static std::map<std::pair<int, long long>, double> t;
  return t;
}

void read_and_write(benchmark::State& state, Shape shape) {
  const long long bytes = state.range(0) * mb;
  const std::string path = input_file(shape, bytes);
  const long baseline_kb = read_and_write_in_child(path, false).peak_kb;
  long peak_kb = 0;
  double best = 1e30;
  for (auto _ : state) {
    Measured m = read_and_write_in_child(path, true);
    if (!m.ok) {
      state.SkipWithError("the read or the write failed");
      return;
    }
    state.SetIterationTime(m.seconds);
    peak_kb = std::max(peak_kb, m.peak_kb);
    best = std::min(best, m.seconds);
  }
  best_times()[{shape, state.range(0)}] = best;
  const double longest_line_mb =
      shape == one_long_line ? static_cast<double>(bytes) / mb : 70.0 / mb;
  const double extra_mb = static_cast<double>(peak_kb - baseline_kb) / 1024.0;
  state.counters["input_MB"] = static_cast<double>(fsys::file_size(path)) / mb;
  state.counters["best_s"] = best;
  state.counters["peak_RSS_MB"] = extra_mb;
  state.counters["RSS_per_longest_line"] = extra_mb / longest_line_mb;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(fsys::file_size(path)));
}

void BM_ManyLines(benchmark::State& state) {
  read_and_write(state, many_lines);
}
void BM_OneLongLine(benchmark::State& state) {
  read_and_write(state, one_long_line);
}

BENCHMARK(BM_ManyLines)
    ->ArgName("MB")
    ->Arg(20)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLongLine)
    ->ArgName("MB")
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void print_growth() {
  auto& t = best_times();
  for (auto [shape, small, big] :
       {std::tuple{many_lines, 20LL, 200LL}, std::tuple{one_long_line, 10LL, 100LL}}) {
    auto a = t.find({shape, small}), b = t.find({shape, big});
    if (a == t.end() || b == t.end()) continue;
    double growth = b->second / a->second;
    std::printf("%s: %lld MB -> %lld MB (10x input) takes %.2fx the best time (limit 12x): %s\n",
                shape == many_lines ? "many lines" : "one long line", small, big, growth,
                growth <= 12.0 ? "linear" : "TOO SLOW");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_growth();
  return 0;
}
