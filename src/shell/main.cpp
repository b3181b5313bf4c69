// cv-gui: the desktop front-end of the core model.
//
//   cv-gui [--home DIR]
//
// --home DIR keeps cv-gui.ini and region.txt in DIR instead of the program's
// directory.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <memory>
#include <optional>
#include <string>

#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_host.h"
#include "platform/reports_db.h"
#include "shell/cv_gui.h"
#include "shell/version.h"
#include "state/scenario.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("cv-gui");
  // No display name: the window system would append it to the caption.
  QApplication::setApplicationVersion(
      QString("%1.%2.%3").arg(cv::version_major).arg(cv::version_minor).arg(cv::version_revision));
  QApplication::setWindowIcon(QIcon(":/cvgui/logo.png"));

  QCommandLineParser parser;
  parser.setApplicationDescription("Front-end of the non-road engine emissions model.");
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption home_option("home", "Keep cv-gui.ini and region.txt in DIR.", "DIR");
  parser.addOption(home_option);
  parser.process(app);

  std::optional<std::string> home;
  if (parser.isSet(home_option))
    home = QDir(parser.value(home_option)).absolutePath().toStdString();

  cv::QtHost host(cv::choose_host_dirs(home, QCoreApplication::applicationDirPath().toStdString()));
  cv::Scenario state;
  std::unique_ptr<cv::ReportsDb> db = cv::make_reports_db();
  cv::QtFileChooser maindlg;
  cv::CVGui window(state, host, *db, maindlg);
  maindlg.set_parent(&window);
  window.startup();
  window.show();
  return app.exec();
}
