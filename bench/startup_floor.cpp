// The floors of the start-up rows: minimal Qt programs that show a main
// window and end as soon as it is on the screen and drawn, as the start-up
// probe ends. Built twice: an empty window, and (STARTUP_FLOOR_LABEL) one
// showing a line of text, the first text shown being what loads the fonts.
// They link Qt's widgets and nothing of the program.
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "on_screen.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(640, 480);
#ifdef STARTUP_FLOOR_LABEL
  window.setCentralWidget(new QLabel("Simulation Run Title       : "));
#endif
  window.show();
  cv::bench::when_on_screen(window, [] { ::_exit(0); });
  return app.exec();
}
