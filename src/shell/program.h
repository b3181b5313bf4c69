// The program as cv-gui runs it: the desktop host, the scenario, the reports
// database, the main window's file chooser and the main window, made in that
// order. main() and the start-up benchmark build it the same way.
#pragma once

#include <functional>
#include <memory>

#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_host.h"
#include "platform/reports_db.h"
#include "shell/cv_gui.h"
#include "state/scenario.h"

namespace cv {

// The application's name and version (no display name: the window system
// would append it to every caption) and its window icon. Call after the
// QApplication is made.
void set_application_identity();

// Before the QApplication is made: a private runtime directory when the
// session has none (XDG_RUNTIME_DIR unset or unusable), so Qt has its
// runtime files and says nothing on the terminal.
void prepare_environment();

// Lets the programs cv-gui starts (the reports program) show a file in the
// built-in viewer: CVGUI_VIEWER names this program, to be started as
// "$CVGUI_VIEWER" --view FILE.
void offer_viewer_to_children(const QString& program);

struct Program {
  explicit Program(HostDirs dirs);

  // The start-up sequence, then the main window shown.
  void start();

  QtHost host;
  Scenario state;
  std::unique_ptr<ReportsDb> db;
  QtFileChooser maindlg;
  CVGui window;
};

// What cv-gui's main() does: the command line (--home DIR, --view FILE),
// the program made and started, then its event loop until the program
// ends. started, when given, is called once the program has started (the
// start-up benchmark ends it there).
int run_cv_gui(int argc, char** argv, const std::function<void(Program&)>& started = {});

}  // namespace cv
