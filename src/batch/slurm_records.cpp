/*
 * Turns the text of scontrol's one-line job records into TaskRecords, and sorts Slurm's state
 * names into the few cases the engine acts on. A line is split at blanks and its fields are looked
 * up by key; the index list, exit code and times then go to small parsers that answer bad text
 * with an empty value instead of throwing. A record keeps its state as text, which the caller
 * passes to classify when it needs the case. Nothing is kept between calls.
 */
#include "batch/slurm_records.h"

#include <charconv>
#include <iomanip>
#include <sstream>

namespace cv::batch {
namespace {

// No array is larger than this; a range beyond it is no task list.
constexpr size_t max_tasks = 4'000'000;

// The whole text must be digits: "12a" leaves a rest, "-1" and "" match nothing, and a number too
// large for size_t sets ec, so all of them give nullopt.
std::optional<size_t> number(std::string_view s) {
  size_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// The value of key= among the words of a record line; the first one wins.
// The keys read here come before the paths (Command=, WorkDir=, StdOut=),
// which may hold blanks.
std::optional<std::string> value_of(const std::vector<std::string>& words, std::string_view key) {
  for (const auto& w : words)
    if (w.size() > key.size() && w.compare(0, key.size(), key) == 0 && w[key.size()] == '=')
      return w.substr(key.size() + 1);
  return std::nullopt;
}

// "2026-12-26T10:19:28" in the local time of the cluster's controller;
// nullopt for "Unknown", "None" and anything else.
std::optional<std::time_t> slurm_time(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::tm tm{};
  std::istringstream in(*text);
  in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
  if (in.fail()) return std::nullopt;
  // Lets mktime work out whether daylight saving applies. The zero from tm{} would mean standard
  // time and put summer times an hour off.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return t;
}

// "3:0" gives code 3 and "0:9" gives signal 9 with no code, so a killed task does not look like
// exit 0. Text without a colon is read as a code alone; if either part is unreadable, the status
// stays empty.
ExitStatus exit_status(const std::optional<std::string>& text) {
  ExitStatus s;
  if (!text) return s;
  size_t colon = text->find(':');
  auto code = number(std::string_view(*text).substr(0, colon));
  auto sig = colon == std::string::npos ? std::optional<size_t>(0)
                                        : number(std::string_view(*text).substr(colon + 1));
  if (!code || !sig) return s;
  if (*sig != 0)
    s.signal = static_cast<int>(*sig);
  else
    s.code = static_cast<int>(*code);
  return s;
}

}  // namespace

std::vector<size_t> parse_task_ids(const std::string& text) {
  std::string_view t = text;
  t = t.substr(0, t.find('%'));  // "%8": at most 8 at once
  std::vector<size_t> ids;
  while (!t.empty()) {
    size_t comma = t.find(',');
    std::string_view part = t.substr(0, comma);
    t = comma == std::string_view::npos ? std::string_view() : t.substr(comma + 1);
    size_t step_at = part.find(':');
    size_t step = 1;
    if (step_at != std::string_view::npos) {
      auto s = number(part.substr(step_at + 1));
      if (!s || *s == 0) return {};
      step = *s;
      part = part.substr(0, step_at);
    }
    size_t dash = part.find('-');
    auto first = number(part.substr(0, dash));
    auto last = dash == std::string_view::npos ? first : number(part.substr(dash + 1));
    // One bad part refuses the whole list, so "1,5-3" gives nothing rather than task 1. The width
    // is tested before the loop; the size test inside it bounds the total over several parts.
    if (!first || !last || *last < *first || *last - *first > max_tasks) return {};
    // "0-10:4" gives 0, 4 and 8: the last index is a bound and need not be hit.
    for (size_t i = *first; i <= *last; i += step) {
      if (ids.size() >= max_tasks) return {};
      ids.push_back(i);
    }
  }
  return ids;
}

std::vector<TaskRecord> parse_job_records(const std::string& text) {
  std::vector<TaskRecord> records;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    auto state = value_of(words, "JobState");
    auto ids = value_of(words, "ArrayTaskId");
    if (!state || !ids) continue;
    TaskRecord r;
    r.tasks = parse_task_ids(*ids);
    if (r.tasks.empty()) continue;
    r.state = *state;
    r.exit = exit_status(value_of(words, "ExitCode"));
    r.start = slurm_time(value_of(words, "StartTime"));
    r.end = slurm_time(value_of(words, "EndTime"));
    auto host = value_of(words, "BatchHost");
    // Lets the engine report a start for a task that began and ended between two queries, and none
    // for one cancelled while waiting.
    r.ran = host && !host->empty() && *host != "(null)";
    records.push_back(std::move(r));
  }
  return records;
}

// COMPLETING still counts as running, so a task is final only once Slurm has finished with it. A
// name not listed here ends the task as a failure.
SlurmState classify(const std::string& s) {
  if (s == "PENDING" || s == "REQUEUED" || s == "REQUEUE_HOLD" || s == "REQUEUE_FED" ||
      s == "RESV_DEL_HOLD")
    return SlurmState::pending;
  if (s == "RUNNING" || s == "CONFIGURING" || s == "COMPLETING" || s == "SUSPENDED" ||
      s == "STOPPED" || s == "RESIZING" || s == "SIGNALING" || s == "STAGE_OUT")
    return SlurmState::running;
  if (s == "COMPLETED") return SlurmState::completed;
  if (s == "CANCELLED") return SlurmState::cancelled;
  if (s == "TIMEOUT" || s == "DEADLINE") return SlurmState::timeout;
  if (s == "FAILED") return SlurmState::failed;
  return SlurmState::other_failure;  // NODE_FAIL, BOOT_FAIL, OUT_OF_MEMORY, PREEMPTED, ...
}

}  // namespace cv::batch
