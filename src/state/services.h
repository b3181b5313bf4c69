// What the scenario code reaches of the rest of the program: the host, the
// reports database engine and the main window's hooks.
#pragma once

#include <string>

namespace cv {

class Host;
class ReportsDb;
struct Scenario;

// Operations of the main window that the option file reader calls.
class ShellHooks {
 public:
  virtual ~ShellHooks() = default;
  // Lets the user pick another option file and reads it. A cancel (or any
  // failure) is thrown as HostError; the reader then restores
  // saved_opt_file/saved_opt_dir.
  virtual void select_option_file() = 0;
  virtual void show_status() = 0;
  virtual void set_caption(const std::string& caption) = 0;
};

struct Services {
  Scenario& state;
  Host& host;
  ReportsDb& db;
  ShellHooks& shell;
};

}  // namespace cv
