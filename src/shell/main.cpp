// cv-gui: the desktop front-end of the core model.
//
//   cv-gui [--home DIR]
//   cv-gui --view FILE
//
// --home DIR keeps cv-gui.ini and region.txt in DIR instead of the program's
// directory. --view FILE shows FILE in the built-in viewer and nothing else
// (no start-up, no configuration): programs that cv-gui starts find this
// command in CVGUI_VIEWER, for files they would show.
#include "shell/program.h"

int main(int argc, char** argv) {
  return cv::run_cv_gui(argc, argv);
}
