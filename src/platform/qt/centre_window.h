// Placing a window in the middle of its screen, as every window and dialog
// that opens centred does.
#pragma once

class QWidget;

namespace cv {

// Places the window in the middle of the screen's free area (without panels):
// left = (width - window width) / 2, top = (height - window height) / 2, at
// the size the window will have once shown; a window larger than the area
// is made to fit it, as far as its minimum size allows.
void centre_window(QWidget* window);

}  // namespace cv
