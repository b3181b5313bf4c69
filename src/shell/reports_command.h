// Model > Reports: starts the database program on the reports database in
// the model's reports directory and goes on at once.
#pragma once

#include <string>
#include <vector>

namespace cv {

struct Scenario;
class Host;

struct ReportsCommand {
  std::string text;  // the command line as the failure message shows it
  std::string program;
  std::vector<std::string> args;
  std::string working_dir;
};

// The reports directory: model_dir + "\reports".
std::string reports_dir(const Scenario& s);
ReportsCommand build_reports_command(const Scenario& s);
std::string reports_start_failure_message(const std::string& command);

// The command. The reports directory stays the current directory.
void reports_command(Scenario& s, Host& host);

}  // namespace cv
