// cv-gui: the desktop front-end of the core model.
//
//   cv-gui [--home DIR]
//   cv-gui --view FILE
//
// --home DIR keeps cv-gui.ini and region.txt in DIR instead of the program's
// directory. --view FILE shows FILE in the built-in viewer and nothing else
// (no start-up, no configuration): programs that cv-gui starts find this
// command in CVGUI_VIEWER, for files they would show.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <optional>
#include <string>

#include "shell/program.h"
#include "shell/viewer.h"

int main(int argc, char** argv) {
  cv::prepare_environment();
  QApplication app(argc, argv);
  cv::set_application_identity();

  QCommandLineParser parser;
  parser.setApplicationDescription("Front-end of the non-road engine emissions model.");
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption home_option("home", "Keep cv-gui.ini and region.txt in DIR.", "DIR");
  parser.addOption(home_option);
  QCommandLineOption view_option("view", "Show FILE in the viewer, and nothing else.", "FILE");
  parser.addOption(view_option);
  parser.process(app);

  if (parser.isSet(view_option)) {
    auto* viewer =
        new cv::Viewer(QFileInfo(parser.value(view_option)).absoluteFilePath().toStdString());
    viewer->show();
    return app.exec();
  }
  cv::offer_viewer_to_children(QCoreApplication::applicationFilePath());

  // Native paths: the file system's bytes.
  std::optional<std::string> home;
  if (parser.isSet(home_option))
    home = QDir(parser.value(home_option)).absolutePath().toStdString();

  cv::Program program(
      cv::choose_host_dirs(home, QCoreApplication::applicationDirPath().toStdString()));
  program.start();
  return app.exec();
}
