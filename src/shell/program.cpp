#include "shell/program.h"

#include <QApplication>
#include <QIcon>
#include <string>

#include "platform/runtime_dir.h"
#include "platform/signal_cleanup.h"
#include "shell/logo.h"
#include "shell/version.h"

namespace cv {

void set_application_identity() {
  QApplication::setApplicationName("cv-gui");
  QApplication::setApplicationVersion(
      QString("%1.%2.%3").arg(version_major).arg(version_minor).arg(version_revision));
  // The logo decoded once for the icon and the window (an icon made from
  // the file would decode it again).
  QApplication::setWindowIcon(QIcon(logo_pixmap()));
}

void prepare_environment() {
  ensure_runtime_dir();
  // A save that SIGTERM, SIGINT or SIGHUP interrupts leaves no temporary file.
  remove_temp_files_on_signals();
}

void offer_viewer_to_children(const QString& program) {
  qputenv("CVGUI_VIEWER", program.toLocal8Bit());
}

Program::Program(HostDirs dirs)
    : host(std::move(dirs)), db(make_reports_db()), window(state, host, *db, maindlg) {
  maindlg.set_parent(&window);
}

void Program::start() {
  window.startup();
  window.show();
}

}  // namespace cv
