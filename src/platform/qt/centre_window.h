// Placing a window in the middle of its screen, as every window and dialog
// that opens centred does.
#pragma once

class QWidget;

namespace cv {

// Places the window in the middle of the screen:
// left = (screen width - window width) / 2, top = (screen height - window height) / 2.
// A window not yet shown is measured by its size hint.
void centre_window(QWidget* window);

}  // namespace cv
