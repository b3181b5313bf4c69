// Model > Run: saves the scenario into the current option file, starts the
// core model on it in the model directory and waits, while window events
// keep being processed, until the model has ended; then refreshes the
// status display.
#pragma once

#include <functional>
#include <string>
#include <vector>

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

// The whole command. update_default_option_file saves the scenario into
// the current option file; a HostError from it ends the command before the
// model is started.
void run_model(Services& sv, const std::function<void()>& update_default_option_file);

}  // namespace cv
