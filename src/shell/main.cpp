// cv-gui: the desktop front-end of the core model.
//
//   cv-gui [--home DIR]
//
// --home DIR keeps cv-gui.ini and region.txt in DIR instead of the program's
// directory.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <optional>
#include <string>

#include "shell/program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  cv::set_application_identity();

  QCommandLineParser parser;
  parser.setApplicationDescription("Front-end of the non-road engine emissions model.");
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption home_option("home", "Keep cv-gui.ini and region.txt in DIR.", "DIR");
  parser.addOption(home_option);
  parser.process(app);

  // Native paths: the file system's bytes.
  std::optional<std::string> home;
  if (parser.isSet(home_option))
    home = QDir(parser.value(home_option)).absolutePath().toStdString();

  cv::Program program(
      cv::choose_host_dirs(home, QCoreApplication::applicationDirPath().toStdString()));
  program.start();
  return app.exec();
}
