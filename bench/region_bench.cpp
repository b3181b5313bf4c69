// The Region dialog at county level (Texas: its 254 counties added one by
// one, then deleted all at once) and pop_alloc over a data directory of 800
// allocation and 51 population files for all 51 states.
//
// Goals: each Add and the whole Delete, with the redraw of the selection
// list, under 5 ms; pop_alloc under 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "base/text.h"
#include "dialogs/scenario/region.h"
#include "platform/host.h"
#include "platform/reports_db.h"
#include "state/pop_alloc.h"
#include "state/region_rules.h"
#include "state/scenario.h"
#include "state/services.h"
#include "support/scratch_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Drives the real dialog and the real pop_alloc in this process, with hosts that answer at once
// and turn any message into an exception. The two dialog benchmarks share a fixture that must be
// started before use; it opens the dialog on a copy of the demo database, and they then click its
// buttons and time each click by hand. The pop_alloc benchmark needs no window and lets the
// library time its loop. The input folders are built once on first use, under one scratch folder,
// and each benchmark checks its results so that lost work does not count as speed.
class QuietHost : public cv::Host {
 public:
  void message(const std::string& text, cv::MsgKind, const std::string&) override {
    throw std::runtime_error("unexpected message: " + text);
  }
  bool ask_yes_no(const std::string&, const std::string&) override { return true; }
  void set_busy(bool) override {}
  void beep() override {}
  void process_events() override {}
  [[noreturn]] void end_process(int code) override {
    throw std::runtime_error("process ended " + std::to_string(code));
  }
  cv::LogChannel& log_channel() override { return log; }
  std::optional<std::string> now_text() override { return std::nullopt; }
  std::string format_time(std::time_t) override { return {}; }
  std::string current_dir() override { return "."; }
  bool set_current_dir(const std::string&) override { return true; }
  std::string program_dir() override { return "."; }
  long long start_program(const std::string&, const std::vector<std::string>&,
                          const std::string&) override {
    return 0;
  }
  bool is_running(long long) override { return false; }
  bool start_editor(const std::string&) override { return false; }
  cv::LogChannel log;
};

class QuietShell : public cv::ShellHooks {
 public:
  void select_option_file() override {}
  void show_status() override {}
  void set_caption(const std::string&) override {}
};

// The application is allocated once and left undeleted, so no Qt teardown runs among the static
// destructors at exit. argc and argv are static because QApplication keeps referring to them. The
// platform variable must be set before the constructor reads it, and a value already in the
// environment wins.
QApplication& app() {
  static int argc = 1;
  static char name[] = "region_bench";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// The scratch folder of this run, removed when the benchmark ends.
const std::string& scratch_dir() {
  static cv::test::ScratchDir dir("cv-region-bench");
  return dir.path();
}

// A model directory whose reports database is the demo one.
std::string demo_model_dir() {
  // Runs once; later calls return the same text, including the empty string that means the demo
  // database is absent. The dialog works on a copy, so the built demo stays as it is.
  static std::string dir = [] {
    const std::filesystem::path db = CVGUI_BINARY_DIR "/demo/reports/reports.mdb";
    if (!std::filesystem::exists(db)) return std::string();
    auto root = std::filesystem::path(scratch_dir()) / "model";
    std::filesystem::create_directories(root / "reports");
    std::filesystem::copy_file(db, root / "reports" / "reports.mdb",
                               std::filesystem::copy_options::overwrite_existing);
    return root.string();
  }();
  return dir;
}

// Member order matters: sv is built from the four members above it, and dlg is built from sv.
// Destruction runs in reverse, so the dialog goes first, while what it was given still exists.
struct RegionAtCountyLevel {
  cv::Scenario state;
  QuietHost host;
  std::unique_ptr<cv::ReportsDb> db = cv::make_reports_db();
  QuietShell shell;
  cv::Services sv{state, host, *db, shell};
  std::unique_ptr<cv::Region> dlg;

  // Call once before the other methods, which use dlg unchecked. The application must exist before
  // any widget, and the directory, level and state table are set before the dialog opens. False
  // means either no demo database or a county list that is not 254 rows long.
  bool start() {
    app();
    state.model_dir = demo_model_dir();
    if (state.model_dir.empty()) return false;
    state.region_level = 2;
    cv::load_state_table(state);
    dlg = std::make_unique<cv::Region>(sv);
    dlg->open_dialog();
    QApplication::processEvents();
    dlg->States->setCurrentRow(42);  // Texas: the state click lists its counties
    return dlg->Counties->count() == 254;
  }
  void add_county(int row) {
    dlg->Counties->setCurrentRow(row);
    dlg->AddSel->click();
    // repaint() draws at once, so the redraw falls inside the caller's timed span; update() would
    // only queue it for an event loop that does not run here.
    dlg->Regselect->repaint();
  }
  void delete_all() {
    dlg->Regselect->selectAll();
    dlg->Delsel->click();
    dlg->Regselect->repaint();
  }
};

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// One iteration: one Add of the next county (the list grows to 254 lines,
// then is emptied untimed and starts again).
void BM_RegionAddCounty(benchmark::State& st) {
  RegionAtCountyLevel r;
  if (!r.start()) {
    st.SkipWithError("the demo reports database is not built");
    return;
  }
  int next = 0;
  double worst = 0, total = 0;
  long adds = 0;
  std::vector<double> times;
  for (auto _ : st) {
    // Emptying happens before the clock is read, so its cost stays out of the figures. With 1016
    // iterations it happens three times, before the 255th, 509th and 763rd Add.
    if (next == 254) {
      r.delete_all();
      next = 0;
    }
    auto t0 = Clock::now();
    r.add_county(next++);
    const double ms = ms_since(t0);
    // The library expects seconds: an Add of 5 ms is passed as 0.005.
    st.SetIterationTime(ms / 1000);
    worst = std::max(worst, ms);
    total += ms;
    ++adds;
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  // Needs the sorted times and at least one of them. For 1016 Adds the index is 1016 * 99 / 100 =
  // 1005, which leaves the ten slowest above it.
  st.counters["p99_ms"] = times[times.size() * 99 / 100];
  st.counters["max_ms"] = worst;
  st.counters["mean_ms"] = total / static_cast<double>(adds);
}
// The count is fixed at four full passes, so short and long selection lists weigh equally in the
// mean.
BENCHMARK(BM_RegionAddCounty)->UseManualTime()->Iterations(254 * 4)->Unit(benchmark::kMillisecond);

// One iteration: all 254 counties (added untimed) deleted at once.
void BM_RegionDeleteAllCounties(benchmark::State& st) {
  RegionAtCountyLevel r;
  if (!r.start()) {
    st.SkipWithError("the demo reports database is not built");
    return;
  }
  double worst = 0;
  for (auto _ : st) {
    // Every iteration must refill the selection, as the previous one emptied it.
    for (int i = 0; i < 254; ++i) r.add_county(i);
    auto t0 = Clock::now();
    r.delete_all();
    const double ms = ms_since(t0);
    st.SetIterationTime(ms / 1000);
    worst = std::max(worst, ms);
    // Checked after the clock stops, so a Delete that leaves counties behind is reported as an
    // error and not as a fast time.
    if (!r.state.regions_work.empty()) st.SkipWithError("not every county was deleted");
  }
  st.counters["max_ms"] = worst;
}
BENCHMARK(BM_RegionDeleteAllCounties)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// A data directory with 800 allocation files (15 categories and extra
// files spread over the 51 states and US) and 51 population files.
std::string bench_data_dir() {
  static std::string dir = [] {
    auto root = std::filesystem::path(scratch_dir()) / "data";
    std::filesystem::create_directories(root / "allocate");
    std::filesystem::create_directories(root / "Pop");
    cv::Scenario s;
    cv::load_state_table(s);
    int written = 0;
    // With 51 table rows, rounds 0 to 14 write 765 files and round 15 stops after 35 more. The
    // table must not be empty, since only its rows advance the count.
    for (int round = 0; written < 800; ++round)
      for (size_t i = 0; i < s.state_table.size() && written < 800; ++i, ++written) {
        const std::string abbr = s.state_table[i].abbr;
        // Rounds 0 to 14 ask for suffixes 1 to 15; later rounds put the round number in the name,
        // so that no file overwrites an earlier one.
        const std::string name = round < 15 ? cv::lower(abbr) + cv::alloc_suffix(round + 1)
                                            : abbr + "extra" + std::to_string(round) + ".alo";
        std::ofstream(root / "allocate" / name) << "x\n";
      }
    for (size_t i = 0; i < s.state_table.size(); ++i)
      std::ofstream(root / "Pop" / (s.state_table[i].abbr + ".pop")) << "x\n";
    return root.string();
  }();
  return dir;
}

void BM_PopAllocAllStates(benchmark::State& st) {
  cv::Scenario s;
  QuietHost host;
  cv::load_state_table(s);
  s.data_dir = bench_data_dir();
  s.dlg_level = 1;
  for (size_t i = 0; i < s.state_table.size(); ++i)
    s.selected_states.add(std::make_shared<std::string>(s.state_table[i].abbr),
                          s.state_table[i].abbr);
  // The same scenario goes through every call, so the exact counts checked below also show that
  // repeated calls do not pile up entries.
  for (auto _ : st) {
    cv::pop_alloc(s, host);
    benchmark::DoNotOptimize(s.alloc_files.size());
  }
  if (s.alloc_files.size() != 800 || s.pop_files.size() != 51)
    st.SkipWithError("unexpected file counts");
  st.counters["alloc_files"] = static_cast<double>(s.alloc_files.size());
  st.counters["pop_files"] = static_cast<double>(s.pop_files.size());
}
BENCHMARK(BM_PopAllocAllStates)->Unit(benchmark::kMillisecond);

}  // namespace
