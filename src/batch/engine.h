// What runs the model processes of a batch: an engine takes a list of
// tasks (one model run each) and reports, when polled, which have started
// and how each ended. `local` runs them on this machine, `slurm` as one job
// array on a cluster. Another scheduler is one more file implementing Engine
// and one line in the table of engine.cpp.
#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/process.h"

namespace cv::batch {

using Clock = std::chrono::system_clock;

enum class RunState {
  queued,   // waiting for its turn
  running,  // the model is running
  done,     // the model ended with exit status 0 and wrote its output file
  failed,   // it could not start, ended otherwise, hit the time limit or wrote nothing
  stopped,  // Stop ended it, or it had not started when Stop came
  skipped,  // "only out of date" found its output newer than the option file and the model
};

const char* state_name(RunState state);  // "queued", "running", ...
inline bool is_final(RunState s) {
  return s != RunState::queued && s != RunState::running;
}

// One model run, started as Model > Run starts it: the model program, in
// the model directory, with the option file's full path as its one
// argument, its standard output and error in log_file.
struct Task {
  std::string program;      // native path of the model executable
  std::string option_file;  // native absolute path
  std::string working_dir;  // the model directory
  std::string log_file;     // native path
};

struct EngineOptions {
  int width = 1;                            // at most this many runs at once
  double time_limit = 0;                    // seconds a run may take; 0: no limit
  std::vector<std::string> scheduler_args;  // passed through to the scheduler (sbatch)
  double stop_grace = 3;  // seconds between asking a run to end and ending it at once
  std::string spool_dir;  // a new directory the engine may keep its own files in
  size_t max_array = 0;   // the most tasks in one job array; 0: what the cluster takes
};

// A change of one task, reported once.
struct TaskEvent {
  size_t task = 0;
  RunState state = RunState::running;  // running, or the final state
  Clock::time_point time;              // when it started or ended
  ExitStatus status;                   // final states: how the model process ended
  bool timed_out = false;              // ended because it reached the time limit
  std::string detail;                  // why, when no exit status tells (could not start)
};

// The batch cannot be run at all (no such engine, the scheduler refused it).
struct EngineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Engine {
 public:
  virtual ~Engine() = default;

  // Starts the batch. Throws EngineError when it cannot be started.
  virtual void start(const std::vector<Task>& tasks, const EngineOptions& options) = 0;
  // The changes since the last call. When there are none, waits up to wait
  // for one first.
  virtual std::vector<TaskEvent> poll(std::chrono::milliseconds wait) = 0;
  // Descriptors that become readable when poll has something to do (a run
  // has ended and its slot can be given to the next), for a caller that
  // waits in an event loop of its own and polls at once when one does. They
  // are valid until the next poll. Empty: poll now and then.
  virtual std::vector<int> wait_fds() const { return {}; }
  // Ends the batch: runs not started yet will not start, running ones are
  // ended. Their final events (stopped) come through poll.
  virtual void stop() = 0;
};

// The engines by name, in the order offered to users.
const std::vector<std::string>& engine_names();
// Throws EngineError for an unknown name.
std::unique_ptr<Engine> make_engine(const std::string& name);

// The factories of the two engines (local_engine.cpp, slurm_engine.cpp).
std::unique_ptr<Engine> make_local_engine();
std::unique_ptr<Engine> make_slurm_engine();

}  // namespace cv::batch
