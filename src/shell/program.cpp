#include "shell/program.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <optional>
#include <string>

#include "platform/qt/startup_warmup.h"
#include "platform/runtime_dir.h"
#include "platform/signal_cleanup.h"
#include "shell/app_style.h"
#include "shell/logo.h"
#include "shell/version.h"
#include "shell/viewer.h"

namespace cv {

void set_application_identity() {
  QApplication::setApplicationName("cv-gui");
  QApplication::setApplicationVersion(
      QString("%1.%2.%3").arg(version_major).arg(version_minor).arg(version_revision));
  // The desktop entry (share/cv-gui.desktop) the windows belong to, so the
  // desktop shows its name and icon for them, and the same icon on every
  // window.
  QGuiApplication::setDesktopFileName("cv-gui");
  QApplication::setWindowIcon(program_icon());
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

int run_cv_gui(int argc, char** argv, const std::function<void(Program&)>& started) {
  prepare_environment();
  // What the first frame would wait for is prepared beside the making of
  // the application and of the window.
  const std::jthread fonts = warm_font_configuration();
  QApplication app(argc, argv);
  use_application_style();
  set_application_identity();

  QCommandLineParser parser;
  parser.setApplicationDescription("Front-end of the non-road engine emissions model.");
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption home_option("home", "Keep cv-gui.ini and region.txt in DIR.", "DIR");
  parser.addOption(home_option);
  QCommandLineOption view_option("view", "Show FILE in the viewer, and nothing else.", "FILE");
  parser.addOption(view_option);
  parser.process(app);
  // After the command line: --help and --version end the program there,
  // with no thread left in the middle of the bus library.
  const std::jthread bus = warm_session_bus();

  if (parser.isSet(view_option)) {
    auto* viewer =
        new Viewer(QFileInfo(parser.value(view_option)).absoluteFilePath().toStdString());
    viewer->show();
    return app.exec();
  }
  offer_viewer_to_children(QCoreApplication::applicationFilePath());

  // Native paths: the file system's bytes.
  std::optional<std::string> home;
  if (parser.isSet(home_option))
    home = QDir(parser.value(home_option)).absolutePath().toStdString();

  Program program(choose_host_dirs(home, QCoreApplication::applicationDirPath().toStdString()));
  program.start();
  if (started) started(program);
  return app.exec();
}

}  // namespace cv
