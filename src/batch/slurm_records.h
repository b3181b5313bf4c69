// What `scontrol show job -o` says of a job array: one line per task that
// has started (ArrayTaskId=5) and one for the tasks still waiting
// (ArrayTaskId=6-199%8), each with its state, exit code and times.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace cv::batch {

struct TaskRecord {
  std::vector<size_t> tasks;  // the array indexes the line stands for
  std::string state;          // JobState: PENDING, RUNNING, COMPLETED, ...
  ExitStatus exit;            // ExitCode=code:signal
  std::optional<std::time_t> start, end;
  bool ran = false;  // it was given a node (BatchHost=): a cancelled task may never have been
};

// Parses the output of scontrol show job -o; lines that are no job record
// are skipped.
std::vector<TaskRecord> parse_job_records(const std::string& text);

// The array indexes of an ArrayTaskId value: "5", "6-199%8", "1,3,5-7",
// "0-10:2". Empty when the text is none of these.
std::vector<size_t> parse_task_ids(const std::string& text);

enum class SlurmState { pending, running, completed, cancelled, timeout, failed, other_failure };
SlurmState classify(const std::string& job_state);

}  // namespace cv::batch
