#include "shell/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <cstdlib>
#include <string>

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

namespace {
// A directory the runtime files may go in: ours, and only ours to use.
bool usable_runtime_dir(const char* dir) {
  struct stat st {};
  return dir && *dir == '/' && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}
}  // namespace

void prepare_environment() {
  if (usable_runtime_dir(std::getenv("XDG_RUNTIME_DIR"))) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/cv-gui-runtime-" + std::to_string(::getuid());
  ::mkdir(dir.c_str(), 0700);
  if (usable_runtime_dir(dir.c_str())) ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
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
