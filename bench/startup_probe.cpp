// cv-gui itself, started exactly as its main() starts it, that ends as soon
// as the main window is on the screen and drawn with the option file read
// (through the orderly end, as File > Exit ends it). Status 3 when the
// option file was not read, so the start-up row does not count a failure.
//
// Usage: startup_probe --home DIR
#include "on_screen.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  return cv::run_cv_gui(argc, argv, [](cv::Program& p) {
    cv::bench::when_on_screen(p.window, [&p] {
      const bool read = !p.state.title1str.empty() && p.state.has_runfiles;
      p.host.end_process(read ? 0 : 3);
    });
  });
}
