// Runs a checked batch on an engine and keeps its runs up to date: the
// state, start and end, exit status, and the message and output file with
// size and time once a run has ended. A run that ends with status 0 but did
// not write its output file has failed.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "batch/engine.h"
#include "batch/runs.h"

namespace cv::batch {

struct RunnerOptions {
  EngineOptions engine;
  bool only_out_of_date = false;  // skip runs whose output is newer than option file and model
};

struct Progress {
  size_t total = 0, queued = 0, running = 0, done = 0, failed = 0, stopped = 0, skipped = 0;
  double elapsed = 0;               // seconds since the start
  std::optional<double> time_left;  // seconds, once a run has ended
  size_t ended() const { return done + failed + stopped + skipped; }
};

// The number of runs at once when none is chosen: the machine's processors,
// at most the number of runs, at least 1.
int default_width(size_t runs);

class Runner {
 public:
  // runs must pass batch_problems() and outlive the runner.
  Runner(std::vector<Run>& runs, std::unique_ptr<Engine> engine, ModelSetup model);
  ~Runner();

  // Resets every run and starts the batch. Throws EngineError.
  void start(const RunnerOptions& options);
  // Takes in what the engine reports, waiting up to wait when nothing has
  // changed yet; returns the indexes of the runs that changed.
  std::vector<size_t> poll(std::chrono::milliseconds wait);
  // What to wait on before the next poll (Engine::wait_fds).
  std::vector<int> wait_fds() const { return engine_->wait_fds(); }
  void stop();
  bool finished() const { return ended_ == runs_.size(); }
  bool stopping() const { return stop_requested_; }
  Progress progress() const;

 private:
  void apply(const TaskEvent& e);
  void record_files(Run& r);

  std::vector<Run>& runs_;
  std::unique_ptr<Engine> engine_;
  ModelSetup model_;
  std::vector<size_t> task_run_;  // the run of each task
  std::vector<std::optional<std::filesystem::file_time_type>> output_before_;
  Clock::time_point started_{};
  size_t ended_ = 0;
  bool stop_requested_ = false;
};

}  // namespace cv::batch
