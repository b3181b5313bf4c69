// The Slurm engine: the whole batch as one job array (sbatch --array=0-N%W),
// whose task k runs the model on option file k in the model directory. The
// tasks' states and exit codes are read back with `scontrol show job`; Stop
// and the time limit are `scancel`. The lists of option and log files and
// the task script live in the spool directory, which (like the model
// directory and the option files) must be on a file system the nodes share.
//
// The task script reads its option file and log file from the lists by the
// task's index and starts the model with exec, so no path is ever part of a
// command text; a path that holds a line break cannot be listed and is
// refused before the batch is built.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "batch/engine.h"
#include "batch/slurm_records.h"

namespace cv::batch {
namespace {

using Steady = std::chrono::steady_clock;
namespace fsys = std::filesystem;

// How often the cluster is asked for the tasks' states.
constexpr auto query_interval = std::chrono::milliseconds(500);
constexpr auto command_timeout = std::chrono::seconds(60);

constexpr const char* task_script =
    "#!/bin/sh\n"
    "# One task of a batch: line SLURM_ARRAY_TASK_ID + $3 + 1 of the lists in the\n"
    "# spool directory ($1) names its option file and its log file; $2 is the\n"
    "# model, $3 where the task's array begins in the batch.\n"
    "n=$((SLURM_ARRAY_TASK_ID + $3 + 1))\n"
    "file=$(sed -n \"${n}p\" \"$1/files\")\n"
    "log=$(sed -n \"${n}p\" \"$1/logs\")\n"
    "exec \"$2\" \"$file\" >\"$log\" 2>&1 </dev/null\n";

void write_text(const fsys::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw EngineError("cannot write " + path.string());
}

std::string first_line(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

std::string command_failure(const std::string& what, const CommandResult& r) {
  std::string reason = first_line(r.err.empty() ? r.out : r.err);
  if (r.timed_out) reason = "no answer in " + std::to_string(command_timeout.count()) + " s";
  if (reason.empty() && r.status.code) reason = "exit status " + std::to_string(*r.status.code);
  return what + ": " + reason;
}

CommandResult run(const std::string& program, const std::vector<std::string>& args) {
  try {
    return run_command(program, args, command_timeout);
  } catch (const std::system_error& e) {
    throw EngineError(program + " cannot be started (is Slurm installed?): " + e.code().message());
  }
}

Clock::time_point time_or(std::optional<std::time_t> t, Clock::time_point fallback) {
  return t ? Clock::from_time_t(*t) : fallback;
}

class SlurmEngine : public Engine {
  struct Array {
    std::string id;  // the job id sbatch gave
    size_t first;    // the batch's index of its task 0
    size_t count;
    size_t ended = 0;
  };

 public:
  ~SlurmEngine() override {
    if (reported_final_ < tasks_.size()) cancel_all();
    std::error_code ec;
    if (!spool_.empty() && reported_final_ == tasks_.size()) fsys::remove_all(spool_, ec);
  }

  void start(const std::vector<Task>& tasks, const EngineOptions& options) override {
    tasks_ = tasks;
    options_ = options;
    last_.assign(tasks_.size(), RunState::queued);
    timed_out_.assign(tasks_.size(), false);
    started_.assign(tasks_.size(), Steady::time_point{});
    if (tasks_.empty()) return;
    for (const Task& t : tasks_)
      if (t.program != tasks_[0].program || t.working_dir != tasks_[0].working_dir)
        throw EngineError("the runs of a Slurm batch share one model and model directory");
    write_spool();
    submit();
  }

  std::vector<TaskEvent> poll(std::chrono::milliseconds wait) override {
    if (arrays_.empty() || reported_final_ == tasks_.size()) return std::exchange(pending_, {});
    auto now = Steady::now();
    if (now < next_query_ && pending_.empty()) {
      std::this_thread::sleep_for(std::min<Steady::duration>(wait, next_query_ - now));
      now = Steady::now();
    }
    if (now >= next_query_) {
      next_query_ = now + query_interval;
      query();
      enforce_time_limit();
    }
    return std::exchange(pending_, {});
  }

  void stop() override {
    stop_requested_ = true;
    cancel_all();
    next_query_ = Steady::now();
  }

 private:
  void write_spool() {
    spool_ = options_.spool_dir;
    if (spool_.empty()) throw EngineError("the Slurm engine needs a spool directory");
    std::error_code ec;
    fsys::create_directories(spool_, ec);
    if (ec) throw EngineError("cannot make " + spool_.string() + ": " + ec.message());
    std::string files, logs;
    for (const Task& t : tasks_) {
      files += t.option_file + "\n";
      logs += t.log_file + "\n";
    }
    write_text(spool_ / "files", files);
    write_text(spool_ / "logs", logs);
    write_text(spool_ / "task.sh", task_script);
    fsys::permissions(spool_ / "task.sh",
                      fsys::perms::owner_all | fsys::perms::group_read | fsys::perms::group_exec |
                          fsys::perms::others_read | fsys::perms::others_exec,
                      ec);
  }

  // The largest array the cluster takes (MaxArraySize - 1 tasks; 1001 by
  // default), unless the options name a smaller one.
  size_t array_limit() {
    if (options_.max_array > 0) return options_.max_array;
    size_t limit = 1000;
    try {
      CommandResult r = run_command("scontrol", {"show", "config"}, command_timeout);
      std::istringstream lines(r.out);
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind("MaxArraySize", 0) != 0) continue;
        size_t eq = line.find('=');
        if (eq != std::string::npos) limit = std::stoul(line.substr(eq + 1)) - 1;
      }
    } catch (const std::exception&) {
    }
    return std::max<size_t>(1, limit);
  }

  // One job array, or, for a batch larger than the cluster's arrays, a
  // chain of them, each starting when the one before has ended, so that no
  // more than width runs are ever under way.
  void submit() {
    const size_t limit = array_limit();
    for (size_t first = 0; first < tasks_.size(); first += limit)
      submit_array(first, std::min(limit, tasks_.size() - first));
  }

  void submit_array(size_t first, size_t count) {
    const int width = std::max(1, options_.width);
    std::vector<std::string> args = {
        "--parsable",
        "--job-name=cv-batch",
        "--array=0-" + std::to_string(count - 1) + "%" + std::to_string(width),
        "--chdir=" + tasks_[0].working_dir,
        "--output=" + (spool_ / ("slurm-" + std::to_string(first) + "-%a.out")).string(),
    };
    if (!arrays_.empty()) args.push_back("--dependency=afterany:" + arrays_.back().id);
    // The cluster's own limit is only a backstop (minutes, checked now and
    // then); the engine ends a run at its limit itself.
    if (options_.time_limit > 0)
      args.push_back("--time=" + std::to_string(static_cast<long>(options_.time_limit / 60) + 2));
    args.insert(args.end(), options_.scheduler_args.begin(), options_.scheduler_args.end());
    args.push_back((spool_ / "task.sh").string());
    args.push_back(spool_.string());
    args.push_back(tasks_[0].program);
    args.push_back(std::to_string(first));
    CommandResult r = run("sbatch", args);
    if (!r.status.success()) {
      cancel_all();
      throw EngineError(command_failure("sbatch refused the batch", r));
    }
    std::string id = first_line(r.out).substr(0, first_line(r.out).find(';'));
    if (id.empty()) {
      cancel_all();
      throw EngineError("sbatch gave no job id");
    }
    arrays_.push_back({id, first, count});
  }

  void cancel_all() {
    if (arrays_.empty()) return;
    std::vector<std::string> ids;
    for (const auto& a : arrays_) ids.push_back(a.id);
    run("scancel", ids);
  }

  void cancel(const std::string& id) { run("scancel", {id}); }

  void query() {
    for (Array& a : arrays_) {
      if (a.ended == a.count) continue;
      CommandResult r = run("scontrol", {"show", "job", "-o", a.id});
      if (!r.status.success()) {
        // A job the controller has forgotten (long after its end) is not an
        // error for the tasks already reported.
        if (++failed_queries_ >= 20)
          fail_rest(command_failure("scontrol cannot report the job", r));
        return;
      }
      failed_queries_ = 0;
      for (const TaskRecord& rec : parse_job_records(r.out)) apply(a, rec);
    }
  }

  void apply(Array& a, const TaskRecord& rec) {
    for (size_t i : rec.tasks) {
      const size_t k = a.first + i;
      if (i >= a.count || is_final(last_[k])) continue;
      SlurmState st = classify(rec.state);
      if (st == SlurmState::pending) continue;
      const auto now = Clock::now();
      if (last_[k] == RunState::queued && (rec.ran || st == SlurmState::running)) {
        // The time limit counts from the start the cluster reports. It
        // reports whole seconds, rounded down, so the limit counts from the
        // end of that second (or from now, when that is sooner): a run is
        // never cut short of its limit.
        const auto start = time_or(rec.start, now);
        const auto counted_from = std::min<Clock::time_point>(start + std::chrono::seconds(1), now);
        started_[k] =
            Steady::now() - std::chrono::duration_cast<Steady::duration>(now - counted_from);
        emit(k, RunState::running, start);
      }
      if (st == SlurmState::running) continue;
      finish(k, rec, st, time_or(rec.end, now));
      ++a.ended;
    }
  }

  void finish(size_t k, const TaskRecord& rec, SlurmState st, Clock::time_point when) {
    TaskEvent e;
    e.task = k;
    e.time = when;
    e.status = rec.exit;
    e.timed_out = timed_out_[k] || st == SlurmState::timeout;
    switch (st) {
      case SlurmState::completed:
        e.state = rec.exit.success() ? RunState::done : RunState::failed;
        break;
      case SlurmState::cancelled:
        if (e.timed_out) {
          e.state = RunState::failed;
        } else {
          e.state = RunState::stopped;
          if (!stop_requested_) e.detail = "cancelled on the cluster";
          if (last_[k] == RunState::queued) e.detail = "not started";
        }
        break;
      default:
        e.state = RunState::failed;
        if (st != SlurmState::failed) e.detail = "Slurm: " + rec.state;
        break;
    }
    // A cancelled task has no exit code of its own.
    if (st == SlurmState::cancelled) e.status = ExitStatus{};
    if (e.status.code && *e.status.code == 0 && !e.status.signal && e.state != RunState::done)
      e.status = ExitStatus{};
    last_[k] = e.state;
    ++reported_final_;
    pending_.push_back(std::move(e));
  }

  void emit(size_t k, RunState state, Clock::time_point when) {
    TaskEvent e;
    e.task = k;
    e.state = state;
    e.time = when;
    last_[k] = state;
    pending_.push_back(std::move(e));
  }

  void enforce_time_limit() {
    if (options_.time_limit <= 0) return;
    const auto limit = std::chrono::duration<double>(options_.time_limit);
    for (size_t k = 0; k < tasks_.size(); ++k) {
      if (last_[k] != RunState::running || timed_out_[k]) continue;
      if (Steady::now() - started_[k] < limit) continue;
      timed_out_[k] = true;
      for (const Array& a : arrays_)
        if (k >= a.first && k < a.first + a.count) cancel(a.id + "_" + std::to_string(k - a.first));
    }
  }

  void fail_rest(const std::string& why) {
    for (size_t k = 0; k < tasks_.size(); ++k) {
      if (is_final(last_[k])) continue;
      TaskEvent e;
      e.task = k;
      e.state = RunState::failed;
      e.time = Clock::now();
      e.detail = why;
      last_[k] = e.state;
      ++reported_final_;
      pending_.push_back(std::move(e));
    }
  }

  std::vector<Task> tasks_;
  EngineOptions options_;
  fsys::path spool_;
  std::vector<Array> arrays_;
  std::vector<RunState> last_;
  std::vector<bool> timed_out_;
  std::vector<Steady::time_point> started_;
  std::vector<TaskEvent> pending_;
  size_t reported_final_ = 0;
  int failed_queries_ = 0;
  bool stop_requested_ = false;
  Steady::time_point next_query_{};
};

}  // namespace

std::unique_ptr<Engine> make_slurm_engine() {
  return std::make_unique<SlurmEngine>();
}

}  // namespace cv::batch
