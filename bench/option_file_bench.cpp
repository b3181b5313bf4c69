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
#include "platform/host.h"
#include "platform/reports_db.h"
#include "quiet_host.h"
#include "state/option_reader.h"
#include "state/option_writer.h"
#include "state/region_rules.h"
#include "state/scenario.h"
#include "state/services.h"
#include "support/sample_option_lines.h"

namespace {

namespace fsys = std::filesystem;

constexpr size_t total_lines = 100000;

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

struct County {
  std::string code, name, abbr;
};

// Every county of the 50 states and the District of Columbia.
std::vector<County> us_counties() {
  std::set<std::string> states;
  for (const auto& row : cv::state_rows) states.insert(row.code);
  std::ifstream in(CVGUI_SHARED_DIR "/data/fips-counties.csv");
  if (!in) throw std::runtime_error("cannot read " CVGUI_SHARED_DIR "/data/fips-counties.csv");
  std::vector<County> counties;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string field; std::getline(ss, field, ',');) f.push_back(field);
    if (f.size() < 4 || !states.count(f[1])) continue;
    counties.push_back({f[1] + f[2], f[3], f[0]});
  }
  return counties;
}

void exec(sqlite3* db, const std::string& sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string text = msg ? msg : "sqlite";
    sqlite3_free(msg);
    throw std::runtime_error(text);
  }
}

// reports/reports.mdb under dir: the county table (with each state's own
// row) and a small equipment table.
void write_reports_db(const std::string& dir, const std::vector<County>& counties) {
  fsys::create_directories(dir + "/reports");
  std::string path = dir + "/reports/reports.mdb";
  fsys::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create db");
  exec(db, "BEGIN");
  exec(db, "CREATE TABLE Counties (COUNTY TEXT, FIPS TEXT PRIMARY KEY)");
  exec(db,
       "CREATE TABLE \"Equipment Types\" (SCC TEXT PRIMARY KEY, EQUIP TEXT, CLASSIFICATION TEXT, "
       "\"Engine Type\" TEXT)");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO Counties VALUES (?, ?)", -1, &st, nullptr);
  auto insert = [&](const std::string& name, const std::string& code) {
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  };
  for (const auto& row : cv::state_rows)
    insert(std::string("The State of ") + row.statename, std::string(row.code) + "000");
  for (const auto& c : counties) insert(c.name, c.code);
  sqlite3_finalize(st);
  exec(db,
       "INSERT INTO \"Equipment Types\" VALUES ('2270002000', 'All Construction', "
       "'Construction', 'Diesel')");
  exec(db, "COMMIT");
  sqlite3_close(db);
}

std::string region_line(const County& c) {
  std::string label = c.name + " " + c.abbr;
  if (label.size() > 19) label = label.substr(0, 16) + " " + label.substr(label.size() - 2);
  return cv::pad_right(label, 19) + ": " + c.code;
}

// The option file: every owned packet, /REGION/ with every county, and
// packets of other programs up to total_lines lines.
std::vector<std::string> option_lines(const std::string& dir, const std::vector<County>& counties) {
  std::vector<std::string> l = {"Written by Calvane interface at 12/01/26 08:00:00"};
  for (auto& line : cv::test::sample_options_packet("Every county of the nation", "Benchmark"))
    l.push_back(std::move(line));
  for (const char* line :
       {"/PERIOD/", "Period type        : Annual", "Summation type     : Typical day",
        "Year of episode    : 2020", "Season of year     : ", "Month of year      : ",
        "Weekday or weekend : Weekday", "/END/", "/REGION/", "Region Level       : COUNTY"})
    l.push_back(line);
  for (const auto& c : counties) l.push_back(region_line(c));
  l.push_back("/END/");
  for (const char* s :
       {"/SOURCE CATEGORY/", "                   :2270002000", "/END/", "/ALLOC FILES/"})
    l.push_back(s);
  for (int i = 1; i <= 15; ++i)
    l.push_back(cv::alloc_label(i) + dir + "/data/allocate/us" + cv::alloc_suffix(i));
  l.push_back("/END/");
  for (const std::string& s : std::vector<std::string>{
           "/POP FILES/", "Population File    :" + dir + "/data/pop/us.pop", "/END/",
           "/GROWTH FILES/", "Growth FILE        : " + dir + "/data/growth/nation.grw", "/END/",
           "/EMFAC FILES/", "THC exhaust        : " + dir + "/data/emsfac/exhthc.emf",
           "BSFC               : " + dir + "/data/emsfac/bsfc.emf", "/END/", "/RUNFILES/",
           "ALLOC XREF         : " + dir + "/data/allocate/allocate.xrf",
           "MESSAGE            : " + dir + "/outputs/bench.msg",
           "OUTPUT DATA        : " + dir + "/outputs/bench.out", "/END/", "/STAGE II/",
           "Control Factor     : 0", "/END/"})
    l.push_back(s);
  // Packets of other programs fill the rest.
  int packet = 0;
  while (l.size() < total_lines) {
    l.push_back("/SITE DATA " + std::to_string(++packet) + "/");
    for (int i = 0; i < 9998 && l.size() < total_lines - 1; ++i)
      l.push_back("Site " + std::to_string(i) + std::string(12, ' ') + ": " +
                  std::to_string(i * 37 % 1000) + ".25 kg/day, station north of the county seat");
    l.push_back("/END/");
  }
  return l;
}

// The scratch model directory, made once.
struct Model {
  Model() {
    dir = (fsys::temp_directory_path() / ("cv-bench-" + std::to_string(::getpid()))).string();
    fsys::create_directories(dir);
    counties = us_counties();
    write_reports_db(dir, counties);
    std::ofstream out(dir + "/big.opt", std::ios::binary);
    for (const auto& line : option_lines(dir, counties)) out << line << "\r\n";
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
