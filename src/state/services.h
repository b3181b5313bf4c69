// What the scenario code reaches of the rest of the program: the host, the
// reports database engine and the main window's status display.
#pragma once

namespace cv {

class Host;
class ReportsDb;
struct Scenario;

// What the dialogs and the model run refresh in the main window.
class ShellHooks {
 public:
  virtual ~ShellHooks() = default;
  // Rebuilds the status text (run title, message and output files).
  virtual void show_status() = 0;
};

struct Services {
  Scenario& state;
  Host& host;
  ReportsDb& db;
  ShellHooks& shell;
};

}  // namespace cv
