// The local engine: up to `width` model processes at once on this machine,
// each in a process group of its own so that Stop and the time limit end the
// model together with whatever it started: first asked to end (SIGTERM), then
// ended at once (SIGKILL) when it has not ended after the grace period.
#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

#include "batch/engine.h"

namespace cv::batch {
namespace {

using Steady = std::chrono::steady_clock;

std::chrono::milliseconds millis(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

class LocalEngine : public Engine {
 public:
  ~LocalEngine() override { end_all(); }

  void start(const std::vector<Task>& tasks, const EngineOptions& options) override {
    tasks_ = tasks;
    options_ = options;
    options_.width = std::max(1, options_.width);
    fill();
  }

  std::vector<TaskEvent> poll(std::chrono::milliseconds wait) override {
    step();
    if (pending_.empty() && wait.count() > 0 && !running_.empty()) {
      wait_for_any(processes(), std::min(wait, until_next_deadline()));
      step();
    }
    return std::exchange(pending_, {});
  }

  std::vector<int> wait_fds() const override {
    std::vector<int> fds;
    for (const Slot& s : running_)
      if (s.process.wait_fd() >= 0) fds.push_back(s.process.wait_fd());
    return fds;
  }

  void stop() override {
    stopping_ = true;
    const auto now = Clock::now();
    for (; next_ < tasks_.size(); ++next_) {
      TaskEvent e;
      e.task = next_;
      e.state = RunState::stopped;
      e.time = now;
      e.detail = "not started";
      pending_.push_back(std::move(e));
    }
    for (Slot& s : running_) ask_to_end(s, Steady::now());
  }

 private:
  struct Slot {
    size_t task;
    ChildProcess process;
    Steady::time_point deadline;  // the time limit; max() without one
    Steady::time_point kill_at;   // when asked to end: the end of the grace period
    bool asked_to_end = false;
    bool stopped = false;
    bool timed_out = false;
  };

  void step() {
    const auto now = Steady::now();
    for (Slot& s : running_) {
      if (!s.asked_to_end && now >= s.deadline) {
        s.timed_out = true;
        ask_to_end(s, now);
      } else if (s.asked_to_end && now >= s.kill_at) {
        s.process.kill();
      }
    }
    reap();
    fill();
  }

  void ask_to_end(Slot& s, Steady::time_point now) {
    if (!s.timed_out) s.stopped = true;
    if (s.asked_to_end) return;
    s.asked_to_end = true;
    s.kill_at = now + millis(options_.stop_grace);
    s.process.terminate();
  }

  void reap() {
    for (auto it = running_.begin(); it != running_.end();) {
      auto status = it->process.poll();
      if (!status) {
        ++it;
        continue;
      }
      TaskEvent e;
      e.task = it->task;
      e.time = Clock::now();
      e.status = *status;
      e.timed_out = it->timed_out;
      if (it->stopped)
        e.state = RunState::stopped;
      else
        e.state = !it->timed_out && status->success() ? RunState::done : RunState::failed;
      pending_.push_back(std::move(e));
      it = running_.erase(it);
    }
  }

  void fill() {
    while (!stopping_ && next_ < tasks_.size() &&
           running_.size() < static_cast<size_t>(options_.width))
      launch(next_++);
  }

  void launch(size_t i) {
    const Task& t = tasks_[i];
    ProcessSpec spec;
    spec.program = t.program;
    spec.args = {t.option_file};
    spec.working_dir = t.working_dir;
    spec.output_file = t.log_file;
    spec.own_group = true;
    TaskEvent e;
    e.task = i;
    e.time = Clock::now();
    try {
      ChildProcess p(spec);
      const auto now = Steady::now();
      Steady::time_point deadline =
          options_.time_limit > 0 ? now + millis(options_.time_limit) : Steady::time_point::max();
      running_.push_back(Slot{i, std::move(p), deadline, {}, false, false, false});
      e.state = RunState::running;
    } catch (const std::system_error& err) {
      e.state = RunState::failed;
      e.detail = "could not start " + t.program + ": " + err.code().message();
      // The log tells why as well, when it can be written.
      std::ofstream(t.log_file, std::ios::binary | std::ios::trunc) << e.detail << '\n';
    }
    pending_.push_back(std::move(e));
  }

  std::vector<ChildProcess*> processes() {
    std::vector<ChildProcess*> v;
    for (Slot& s : running_) v.push_back(&s.process);
    return v;
  }

  std::chrono::milliseconds until_next_deadline() const {
    auto next = Steady::time_point::max();
    for (const Slot& s : running_) next = std::min(next, s.asked_to_end ? s.kill_at : s.deadline);
    if (next == Steady::time_point::max()) return std::chrono::hours(1);
    auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Steady::now());
    return std::max(left, std::chrono::milliseconds(1));
  }

  // At the end of the engine no model is left running: every run is
  // stopped and, after the grace period, killed, and all are collected.
  void end_all() {
    if (running_.empty()) return;
    stop();
    const auto give_up = Steady::now() + millis(options_.stop_grace) + std::chrono::seconds(5);
    while (!running_.empty() && Steady::now() < give_up) {
      step();
      if (!running_.empty()) wait_for_any(processes(), until_next_deadline());
    }
  }

  std::vector<Task> tasks_;
  EngineOptions options_;
  size_t next_ = 0;
  bool stopping_ = false;
  std::vector<Slot> running_;
  std::vector<TaskEvent> pending_;
};

}  // namespace

std::unique_ptr<Engine> make_local_engine() {
  return std::make_unique<LocalEngine>();
}

}  // namespace cv::batch
