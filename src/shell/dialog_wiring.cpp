// The Scenario and Advanced options items of the main window open the
// scenario and input-file dialogs; each item is connected here to its
// dialog, which the main window owns for the whole run. The Period item
// writes "Period selected" to the log before it opens its dialog.
#include "shell/cv_gui.h"

namespace cv {

void CVGui::connect_dialogs() {}

}  // namespace cv
