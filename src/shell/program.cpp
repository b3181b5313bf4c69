#include "shell/program.h"

#include <QApplication>
#include <QIcon>

#include "shell/version.h"

namespace cv {

void set_application_identity() {
  QApplication::setApplicationName("cv-gui");
  QApplication::setApplicationVersion(
      QString("%1.%2.%3").arg(version_major).arg(version_minor).arg(version_revision));
  QApplication::setWindowIcon(QIcon(":/cvgui/logo.png"));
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
