// Model > Run: saves the scenario into the current option file, starts the
// core model on it in the model directory and waits, while window events
// keep being processed, until the model has ended; then refreshes the
// status display.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/run_report.h"

namespace cv {

struct Scenario;
struct Services;
class Host;

// The host version for which the model is started directly; any other
// version goes through the command file calvane.bat and calvane.pif.
constexpr long direct_start_version = 95;

// How the model is started: the command text the messages and the log show,
// and the program, arguments and working directory actually started.
struct ModelCommand {
  std::string text;
  std::string program;
  std::vector<std::string> args;
  std::string working_dir;
  bool uses_command_file = false;
};

// Builds the command for the scenario's model directory, executable and
// option file. Native paths that cannot be mapped are passed as spelled,
// so that starting them fails and is reported.
ModelCommand build_model_command(const Scenario& s, const std::string& current_dir);

// The two lines of calvane.bat, each ended by CR LF.
std::string command_file_text(const Scenario& s);

// The failure message and log line of a model that could not be started.
std::string model_start_failure_message(const std::string& command);
std::string model_start_failure_log_line(int number, const std::string& command);

// What shows a run while it goes on (the main window's status area).
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // The model has started as process pid; the wait begins.
  virtual void run_started(long long pid) = 0;
  // Whether the user stopped the run (Stop).
  virtual bool run_stopped() const = 0;
  // The model has ended: how, and what it left.
  virtual void run_ended(const RunFacts& facts) = 0;
};

// Where the model's standard error goes: model-stderr.txt beside the log.
std::string model_error_file(Host& host);

// The whole command. update_default_option_file saves the scenario into
// the current option file; a HostError from it ends the command before the
// model is started. An observer is told of the start and the end; a failed
// run (an error status, a signal, no new message file) is reported with
// the last lines of the model's error output and of its message file.
void run_model(Services& sv, const std::function<void()>& update_default_option_file,
               RunObserver* observer = nullptr);

}  // namespace cv
