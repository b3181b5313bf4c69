/*
 * Carries a batch from its list of runs to final results. Starting resets the runs, sets aside
 * those already up to date and hands the others to the engine as tasks; polling then turns the
 * engine's events into changes of the caller's run records. The engine numbers tasks, not runs, so
 * each event is mapped back through a table built at the start. A count of ended runs decides when
 * the batch is finished.
 */
#include "batch/runner.h"

#include <filesystem>
#include <random>
#include <thread>

namespace cv::batch {
namespace {

namespace fsys = std::filesystem;

std::optional<fsys::file_time_type> write_time(const std::string& path) {
  std::error_code ec;
  auto t = fsys::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return t;
}

// When the size cannot be read, size and time both stay empty and only the path is filled in.
FileResult file_result(const std::string& path) {
  FileResult f;
  f.path = path;
  std::error_code ec;
  auto size = fsys::file_size(path, ec);
  if (ec) return f;
  f.size = static_cast<long long>(size);
  if (auto t = write_time(path)) f.modified = std::chrono::file_clock::to_sys(*t);
  return f;
}

// A directory of its own for the engine's files, in the model directory,
// which the cluster's nodes see as well.
std::string spool_dir_for(const ModelSetup& model) {
  std::time_t now = Clock::to_time_t(Clock::now());
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::random_device rd;
  // The stamp is exact only to the second, so a random number below 100000 makes a clash between
  // two batches unlikely.
  return (fsys::path(model_directory(model)) / ".cv-batch" /
          (std::string(stamp) + "-" + std::to_string(rd() % 100000)))
      .string();
}

}  // namespace

int default_width(size_t runs) {
  // The processor count may be reported as 0 when unknown, hence the floor of 1. With 8
  // processors, 3 runs give 3, 20 give 8 and 0 give 1.
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<int>(std::max<size_t>(1, std::min<size_t>(cores, runs)));
}

Runner::Runner(std::vector<Run>& runs, std::unique_ptr<Engine> engine, ModelSetup model)
    : runs_(runs), engine_(std::move(engine)), model_(std::move(model)) {}

Runner::~Runner() = default;

void Runner::start(const RunnerOptions& options) {
  started_ = Clock::now();
  ended_ = 0;
  stop_requested_ = false;
  task_run_.clear();
  output_before_.assign(runs_.size(), std::nullopt);
  std::vector<Task> tasks;
  const std::string program = model_program(model_);
  const std::string dir = model_directory(model_);
  for (size_t i = 0; i < runs_.size(); ++i) {
    Run& r = runs_[i];
    r.state = RunState::queued;
    r.started.reset();
    r.ended.reset();
    r.status = ExitStatus{};
    r.timed_out = false;
    r.detail.clear();
    if (options.only_out_of_date && up_to_date(r, model_)) {
      r.state = RunState::skipped;
      r.detail = "output newer than the option file and the model";
      // No event will come for a skipped run, so its files are recorded and it is counted as ended
      // here.
      record_files(r);
      ++ended_;
      continue;
    }
    r.message = FileResult{r.message_file, {}, {}};
    r.output = FileResult{r.output_file, {}, {}};
    // Taken before the engine starts, so that apply can tell a new output file from one left by an
    // earlier run.
    output_before_[i] = write_time(r.output_file);
    // Both lists grow together: with run 1 of 0 to 3 skipped, task_run_ is {0, 2, 3} and task 1
    // means run 2.
    task_run_.push_back(i);
    tasks.push_back(Task{program, r.option_file, dir, r.log_file});
  }
  EngineOptions engine_options = options.engine;
  if (engine_options.spool_dir.empty()) engine_options.spool_dir = spool_dir_for(model_);
  // With every run skipped the engine is never started; finished() is already true, so poll and
  // stop do not reach it.
  if (!tasks.empty()) engine_->start(tasks, engine_options);
}

std::vector<size_t> Runner::poll(std::chrono::milliseconds wait) {
  std::vector<size_t> changed;
  if (finished()) return changed;
  for (const TaskEvent& e : engine_->poll(wait)) {
    if (e.task >= task_run_.size()) continue;
    apply(e);
    changed.push_back(task_run_[e.task]);
  }
  return changed;
}

void Runner::apply(const TaskEvent& e) {
  const size_t i = task_run_[e.task];
  Run& r = runs_[i];
  // A final state is kept. Counting a run twice would carry ended_ past the number of runs, and
  // finished() tests for equality.
  if (is_final(r.state)) return;
  if (e.state == RunState::running) {
    r.state = RunState::running;
    r.started = e.time;
    return;
  }
  r.state = e.state;
  r.ended = e.time;
  r.status = e.status;
  r.timed_out = e.timed_out;
  r.detail = e.detail;
  ++ended_;
  record_files(r);
  if (r.state == RunState::done) {
    auto now = write_time(r.output_file);
    // Exit status 0 is not enough: a missing output file, or one with the same write time as
    // before the start, turns done into failed.
    if (!now || (output_before_[i] && *now == *output_before_[i])) {
      r.state = RunState::failed;
      r.detail = "wrote no output file";
    }
  } else if (r.timed_out && r.detail.empty()) {
    r.detail = "ended at the time limit";
  }
}

void Runner::record_files(Run& r) {
  r.message = file_result(r.message_file);
  r.output = file_result(r.output_file);
}

// The runs are not final on return; their last events still have to be fetched with poll.
void Runner::stop() {
  if (finished() || stop_requested_) return;
  stop_requested_ = true;
  engine_->stop();
}

Progress Runner::progress() const {
  Progress p;
  p.total = runs_.size();
  for (const Run& r : runs_) {
    switch (r.state) {
      case RunState::queued: ++p.queued; break;
      case RunState::running: ++p.running; break;
      case RunState::done: ++p.done; break;
      case RunState::failed: ++p.failed; break;
      case RunState::stopped: ++p.stopped; break;
      case RunState::skipped: ++p.skipped; break;
    }
  }
  p.elapsed = std::chrono::duration<double>(Clock::now() - started_).count();
  const size_t ran = p.done + p.failed;
  const size_t left = p.queued + p.running;
  // Assumes the remaining runs go at the pace so far: 4 ended in 120 seconds with 6 left gives 6 *
  // 120 / 4 = 180. Skipped runs are left out, since they took no model time.
  if (ran > 0 && p.elapsed > 0 && !stop_requested_)
    p.time_left = static_cast<double>(left) * p.elapsed / static_cast<double>(ran);
  if (left == 0) p.time_left = 0;
  return p;
}

}  // namespace cv::batch
