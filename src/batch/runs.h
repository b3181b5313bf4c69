// The runs of a batch: one per option file, with what the up-front read
// found in the file (its titles, period, region, message and output file)
// and, once the batch is under way, how its run went. Before anything
// starts the batch is checked: files that cannot be read, and files that
// two runs would write (message, output and log files, and the option files
// themselves, compared as resolved paths), are refused with every problem
// listed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/engine.h"

namespace cv {
class ReportsDb;
}

namespace cv::batch {

// The model as cv-gui.ini names it. Paths are path texts (Windows-1252), as
// the scenario holds them.
struct ModelSetup {
  std::string model_dir;
  std::string model_exe;
  std::string data_dir;
  bool case_insensitive_fs = false;
};

// The native path of the model executable and of the model directory.
std::string model_program(const ModelSetup& model);
std::string model_directory(const ModelSetup& model);

struct ReaderMessage {
  std::string kind;  // "plain", "exclamation", "information", "critical"
  std::string text;  // Windows-1252, as the reader raised it
};

struct FileResult {
  std::string path;  // native
  std::optional<long long> size;
  std::optional<Clock::time_point> modified;  // nullopt: the file does not exist
};

struct Run {
  std::string option_file;  // native absolute path

  // --- What the up-front read found
  bool readable = false;
  std::string problem;  // why the file cannot be run (Windows-1252)
  std::vector<ReaderMessage> messages;
  std::string title1, period, region;               // Windows-1252
  std::string message_file, output_file, log_file;  // native

  // --- The run
  RunState state = RunState::queued;
  std::optional<Clock::time_point> started, ended;
  ExitStatus status;
  bool timed_out = false;
  std::string detail;  // what went wrong, in words
  FileResult message, output;

  // Seconds from start to end (or to now while it runs); nullopt before it starts.
  std::optional<double> elapsed(Clock::time_point now) const;
  // "0", "exit 3", "SIGSEGV", "time limit", ... for the Exit column.
  std::string exit_text() const;
};

// The log file of a run: the option file's path with ".log" in place of its
// extension (or after it, when the option file itself ends in ".log").
std::string log_file_for(const std::string& option_file);

// Reads one option file with the program's reader, every message collected
// and no one asked, and fills in what it found. db is the reports database
// engine the reader looks codes up with.
Run read_run(const std::string& option_file, const ModelSetup& model, ReportsDb& db);

// Every reason the batch cannot start, one line each: files that cannot be
// read and files that more than one run would write.
std::vector<std::string> batch_problems(const std::vector<Run>& runs);

// Whether a run's output file is newer than its option file and the model.
bool up_to_date(const Run& run, const ModelSetup& model);

}  // namespace cv::batch
