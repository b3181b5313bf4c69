// Batch runs, each figure paired against its floor:
//
//  * LocalBatch: 200 runs of a model that takes 0.2 s, 8 at once, on this
//    machine. Floor: the ideal 200 x 0.2 s / 8 = 5 s. Reported: the wall
//    time over the ideal (min/median/max of 3 batches), over the same
//    processes started by hand 8 at once just before, and the up-front read.
//  * EngineCostPerRun: 200 runs of a model that ends at once, 8 at once.
//    Floor: the same 200 processes started and collected by hand 8 at once
//    (posix_spawn and waitpid, nothing else). Reported: the engine's own
//    processor time per run and the wall time over the floor.
//  * SlurmBatch: LocalBatch's batch as one job array on the test cluster
//    (CVGUI_TEST_SLURM_CONF, scripts/slurm-cluster); skipped without one.
//  * WindowLatency: the Batch window with 1,000 rows while they run (the
//    demo model, 8 at once): how late a 5 ms timer fires, which is how long
//    a user's click or key waits. Goal: under 50 ms. Also the runs' wall
//    time over the ideal 1,000 x 0.02 s / 8 = 2.5 s: the window starts the
//    next run as soon as one ends, not at its next update.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "batch/runner.h"
#include "batch/runs.h"
#include "platform/host.h"
#include "platform/process.h"
#include "platform/qt/qt_host.h"
#include "platform/reports_db.h"
#include "shell/batch.h"
#include "shell/settings.h"
#include "state/scenario.h"
#include "state/services.h"
#include "support/demo_layout.h"
#include "support/sample_option_lines.h"
#include "support/scratch_dir.h"

extern char** environ;

namespace {

namespace fsys = std::filesystem;
using namespace cv;
using Steady = std::chrono::steady_clock;

double seconds_since(Steady::time_point t0) {
  return std::chrono::duration<double>(Steady::now() - t0).count();
}

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Spread {
  double min, median, max;
};

Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

void report(benchmark::State& state, const std::string& name, const Spread& s) {
  state.counters[name + "_min"] = s.min;
  state.counters[name + "_median"] = s.median;
  state.counters[name + "_max"] = s.max;
}

// A model directory with a stand-in model that sleeps, then writes the
// message and output file its option file's name calls for; n option files.
struct Workbench {
  explicit Workbench(size_t n, const std::string& seconds) {
    model_dir = scratch.make_dir("model");
    scratch.make_dir("model/outputs");
    cv::test::write_script(model_dir + "/core",
                           "name=$(basename \"$1\" .opt)\n"
                           "[ \"" +
                               seconds + "\" = 0 ] || sleep " + seconds +
                               "\n"
                               "echo message > outputs/$name.msg\n"
                               "echo output > outputs/$name.out\n");
    model.model_dir = model_dir;
    model.model_exe = "core";
    std::string dir = scratch.make_dir("options");
    for (size_t i = 0; i < n; ++i) {
      std::string name = "run" + std::to_string(i);
      files.push_back(dir + "/" + name + ".opt");
      std::ofstream(files.back(), std::ios::binary) << cv::test::batch_option_text(
          name, "outputs\\" + name + ".msg", "outputs\\" + name + ".out");
    }
    // The reports database the reader opens for the region: an empty one.
    scratch.make_dir("model/reports");
    db = make_reports_db();
  }

  std::vector<batch::Run> read() {
    std::vector<batch::Run> runs;
    for (const auto& f : files) runs.push_back(batch::read_run(f, model, *db));
    return runs;
  }

  cv::test::ScratchDir scratch{"cvbatchbench"};
  std::string model_dir;
  batch::ModelSetup model;
  std::vector<std::string> files;
  std::unique_ptr<ReportsDb> db;
};

// The reader's region lookup needs the reports database: the demo's.
bool copy_demo_db(const std::string& model_dir) {
  const std::string db = std::string(CVGUI_BINARY_DIR) + "/demo/reports/reports.mdb";
  std::error_code ec;
  fsys::copy_file(db, model_dir + "/reports/reports.mdb", fsys::copy_options::overwrite_existing,
                  ec);
  return !ec;
}

// Runs a batch to its end; its wall time.
double run_batch(std::vector<batch::Run>& runs, const batch::ModelSetup& model,
                 const std::string& engine, int width) {
  batch::Runner runner(runs, batch::make_engine(engine), model);
  batch::RunnerOptions o;
  o.engine.width = width;
  auto t0 = Steady::now();
  runner.start(o);
  while (!runner.finished()) runner.poll(std::chrono::milliseconds(200));
  return seconds_since(t0);
}

size_t count_done(const std::vector<batch::Run>& runs) {
  return static_cast<size_t>(std::count_if(runs.begin(), runs.end(), [](const batch::Run& r) {
    return r.state == batch::RunState::done;
  }));
}

// The floor: the same processes, 8 at once, started and collected by hand.
double spawn_by_hand(const std::vector<std::string>& files, const std::string& program,
                     const std::string& dir, int width) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  auto t0 = Steady::now();
  size_t next = 0, running = 0;
  while (next < files.size() || running > 0) {
    while (running < static_cast<size_t>(width) && next < files.size()) {
      std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                                 const_cast<char*>(files[next].c_str()), nullptr};
      pid_t pid;
      if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        ++running;
      ++next;
    }
    int st;
    if (::wait(&st) > 0) --running;
  }
  posix_spawn_file_actions_destroy(&actions);
  return seconds_since(t0);
}

void batch_of_200(benchmark::State& state, const std::string& engine, int repetitions) {
  constexpr size_t n = 200;
  constexpr double model_s = 0.2;
  constexpr int width = 8;
  const double ideal = n * model_s / width;
  Workbench w(n, "0.2");
  if (!copy_demo_db(w.model_dir)) {
    state.SkipWithError("the demo's reports database is not built");
    return;
  }
  std::vector<double> ratios, by_hand, reads;
  size_t done = 0;
  for (auto _ : state) {
    for (int k = 0; k < repetitions; ++k) {
      auto t0 = Steady::now();
      std::vector<batch::Run> runs = w.read();
      reads.push_back(seconds_since(t0) * 1000 / n);
      // The same model processes started by hand just before: what the
      // machine itself takes for them, so that the engine's part of the
      // distance to the ideal shows apart from the machine's load.
      const double hand = spawn_by_hand(w.files, w.model_dir + "/core", w.model_dir, width);
      double wall = run_batch(runs, w.model, engine, width);
      ratios.push_back(wall / ideal);
      by_hand.push_back(wall / hand);
      done = count_done(runs);
    }
  }
  report(state, "x_ideal", spread(ratios));
  report(state, "x_by_hand", spread(by_hand));
  report(state, "read_ms_per_file", spread(reads));
  state.counters["ideal_s"] = ideal;
  state.counters["runs_done"] = static_cast<double>(done);
}

void LocalBatch(benchmark::State& state) {
  batch_of_200(state, "local", 3);
}
BENCHMARK(LocalBatch)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void SlurmBatch(benchmark::State& state) {
  const char* conf = std::getenv("CVGUI_TEST_SLURM_CONF");
  if (!conf || !*conf) {
    state.SkipWithError("no Slurm cluster: set CVGUI_TEST_SLURM_CONF (scripts/slurm-cluster)");
    for (auto _ : state) {
    }
    return;
  }
  ::setenv("SLURM_CONF", conf, 1);
  batch_of_200(state, "slurm", 1);
}
BENCHMARK(SlurmBatch)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void EngineCostPerRun(benchmark::State& state) {
  constexpr size_t n = 200;
  Workbench w(n, "0");
  if (!copy_demo_db(w.model_dir)) {
    state.SkipWithError("the demo's reports database is not built");
    return;
  }
  std::vector<double> cpu_us, ratios;
  for (auto _ : state) {
    for (int k = 0; k < 5; ++k) {
      std::vector<batch::Run> runs = w.read();
      double floor = spawn_by_hand(w.files, w.model_dir + "/core", w.model_dir, 8);
      double c0 = cpu_seconds();
      double wall = run_batch(runs, w.model, "local", 8);
      cpu_us.push_back((cpu_seconds() - c0) * 1e6 / n);
      ratios.push_back(wall / floor);
    }
  }
  report(state, "engine_cpu_us_per_run", spread(cpu_us));
  report(state, "x_floor", spread(ratios));
}
BENCHMARK(EngineCostPerRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void WindowLatency(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "batch_bench";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication app(argc, argv);

  cv::test::ScratchDir scratch("cvbatchwindow");
  const std::string demo = scratch.file("demo");
  if (!cv::test::lay_out_demo(demo)) {
    state.SkipWithError("the demo could not be laid out (build demo_model first)");
    for (auto _ : state) {
    }
    return;
  }
  // 1,000 variants of the demo scenario, each with its own run files.
  const std::string model = demo + "/model";
  std::ifstream in(model + "/demo.opt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> files;
  fsys::create_directories(model + "/many");
  for (int i = 0; i < 1000; ++i) {
    std::string t = text, stem = "v" + std::to_string(i);
    for (const char* ext : {".msg", ".out"}) {
      std::string from = std::string("outputs\\demo") + ext;
      t.replace(t.find(from), from.size(), "outputs\\" + stem + ext);
    }
    files.push_back(model + "/many/" + stem + ".opt");
    std::ofstream(files.back(), std::ios::binary) << t;
  }
  ::setenv("CV_DEMO_MODEL_SECONDS", "0.02", 1);

  QtHost host(HostDirs{demo, demo});
  Scenario s;
  s.model_dir = model;
  s.model_exe = "demo_model";
  s.data_dir = demo + "/data";
  std::unique_ptr<ReportsDb> db = make_reports_db();
  class NoShell : public ShellHooks {
   public:
    void show_status() override {}
  } shell;
  Services sv{s, host, *db, shell};

  std::vector<double> late_ms;
  double add_ms = 0, run_s = 0, runs_s = 0;
  Settings settings(demo);
  for (auto _ : state) {
    Batch window(sv, settings, nullptr, nullptr);
    window.show();
    auto t0 = Steady::now();
    window.set_files(files);
    add_ms = seconds_since(t0) * 1000;
    window.spnWidth->setValue(8);

    QElapsedTimer since;
    QTimer probe;
    probe.setInterval(5);
    since.start();
    QObject::connect(&probe, &QTimer::timeout,
                     [&] { late_ms.push_back(std::max<qint64>(0, since.restart() - 5)); });
    t0 = Steady::now();
    if (!window.run(false)) {
      state.SkipWithError("the batch did not start");
      break;
    }
    since.restart();  // the up-front read of run() is not what the probe measures
    const auto runs_t0 = Steady::now();
    probe.start();
    while (window.running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    run_s = seconds_since(t0);
    runs_s = seconds_since(runs_t0);
    probe.stop();
  }
  ::unsetenv("CV_DEMO_MODEL_SECONDS");
  if (late_ms.empty()) return;
  std::sort(late_ms.begin(), late_ms.end());
  state.counters["late_ms_median"] = late_ms[late_ms.size() / 2];
  state.counters["late_ms_p99"] = late_ms[late_ms.size() * 99 / 100];
  state.counters["late_ms_max"] = late_ms.back();
  state.counters["add_1000_ms"] = add_ms;
  state.counters["batch_s"] = run_s;
  // The runs after the up-front read, over the ideal 1,000 x 0.02 s / 8.
  state.counters["runs_x_ideal"] = runs_s / (1000 * 0.02 / 8);
}
BENCHMARK(WindowLatency)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
