// Option file speed: reading then writing an option file of 100,000 lines
// (a /REGION/ packet with every US county and large packets of other
// programs), next to a plain line-by-line copy of the same file; and the
// region validation of every US county code against a SQLite county table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "big_option_file.h"
#include "platform/host.h"
#include "platform/reports_db.h"
#include "quiet_host.h"
#include "state/option_reader.h"
#include "state/option_writer.h"
#include "state/region_rules.h"
#include "state/scenario.h"
#include "state/services.h"

namespace {

namespace fsys = std::filesystem;

using cv::bench::NoShell;
using cv::bench::QuietHost;

// What a read or a write reaches of the program: the host, the shell's
// hooks and the reports database engine.
struct Program {
  QuietHost host;
  NoShell shell;
  std::unique_ptr<cv::ReportsDb> db = cv::make_reports_db();
  cv::Services services(cv::Scenario& s) { return {s, host, *db, shell}; }
};

using cv::bench::County;
constexpr size_t total_lines = cv::bench::big_file_lines;

// The scratch model directory, made once.
struct Model {
  Model() {
    dir = (fsys::temp_directory_path() / ("cv-bench-" + std::to_string(::getpid()))).string();
    fsys::create_directories(dir);
    counties = cv::bench::us_counties();
    cv::bench::write_reports_db(dir + "/reports/reports.mdb", counties, true);
    cv::bench::write_big_option_file(dir + "/big.opt", dir, counties);
  }
  ~Model() {
    std::error_code ec;
    fsys::remove_all(dir, ec);
  }
  std::string dir;
  std::vector<County> counties;
};

Model& model() {
  static Model m;
  return m;
}

// A read of big.opt into s, set up as the program sets it up.
void read_big_file(cv::Scenario& s, Program& p) {
  cv::load_state_table(s);
  s.model_dir = model().dir;
  s.opt_dir = s.out_opt_dir = model().dir;
  s.opt_file = "big.opt";
  s.out_opt_file = "out.opt";
  cv::Services sv = p.services(s);
  cv::read_option_file(sv);
  if (s.regions.size() != model().counties.size())
    throw std::runtime_error("the region validation kept " + std::to_string(s.regions.size()) +
                             " counties");
}

void write_big_file(cv::Scenario& s, Program& p) {
  if (!cv::write_option_file(s, p.host)) throw std::runtime_error("the write failed");
}

// One read of big.opt into a new scenario and one write of it to out.opt.
void read_then_write(Program& p) {
  cv::Scenario s;
  read_big_file(s, p);
  write_big_file(s, p);
}

// The same file copied line by line, as a plain program does it.
void plain_copy() {
  std::ifstream in(model().dir + "/big.opt", std::ios::binary);
  std::ofstream out(model().dir + "/copy.opt", std::ios::binary);
  for (std::string line; std::getline(in, line);) out << line << '\n';
}

double seconds_of(void (*f)()) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlainLineCopy(benchmark::State& state) {
  model();
  for (auto _ : state) plain_copy();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * total_lines));
}
BENCHMARK(BM_PlainLineCopy)->Unit(benchmark::kMillisecond);

// Reported as its own time and as a multiple of a plain copy timed in the
// same iterations (goal: within 3x).
void BM_ReadThenWriteOptionFile(benchmark::State& state) {
  model();
  Program p;
  double round_trip = 0, copy = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    read_then_write(p);
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(t);
    round_trip += t;
    copy += seconds_of(plain_copy);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * total_lines));
  state.counters["x_plain_copy"] = round_trip / copy;
  if (!p.host.messages.empty()) state.SkipWithError(p.host.messages.front().c_str());
}
BENCHMARK(BM_ReadThenWriteOptionFile)->UseManualTime()->Unit(benchmark::kMillisecond);

// The two halves of the round trip on their own.
void BM_ReadOptionFile(benchmark::State& state) {
  model();
  Program p;
  for (auto _ : state) {
    cv::Scenario s;
    read_big_file(s, p);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * total_lines));
}
BENCHMARK(BM_ReadOptionFile)->Unit(benchmark::kMillisecond);

void BM_WriteOptionFile(benchmark::State& state) {
  model();
  Program p;
  cv::Scenario s;
  read_big_file(s, p);
  for (auto _ : state) write_big_file(s, p);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * total_lines));
}
BENCHMARK(BM_WriteOptionFile)->Unit(benchmark::kMillisecond);

// validate_region over every county code (goal: all of them under 50 ms).
void BM_ValidateRegionEveryCounty(benchmark::State& state) {
  Program p;
  cv::Scenario s;
  cv::load_state_table(s);
  s.model_dir = model().dir;
  s.region_level = 2;
  cv::Services sv = p.services(s);
  const auto& counties = model().counties;
  for (auto _ : state) {
    state.PauseTiming();
    s.regions.clear();
    for (const auto& c : counties) {
      auto r = std::make_shared<cv::RegionCls>();
      r->code = c.code;
      s.regions.add(r, r->code);
    }
    state.ResumeTiming();
    cv::validate_region(sv);
  }
  if (s.regions.size() != counties.size() || !p.host.messages.empty())
    state.SkipWithError("the validation did not keep every county");
  state.counters["codes"] = static_cast<double>(counties.size());
  state.counters["per_code"] = benchmark::Counter(
      static_cast<double>(counties.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ValidateRegionEveryCounty)->Unit(benchmark::kMillisecond);

}  // namespace
