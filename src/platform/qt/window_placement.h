// Where windows and dialogs go on the screen: centred when they open, and
// kept inside the screen's free area.
#pragma once

class QWidget;

namespace cv {

// Places the window in the middle of the screen's free area (without panels):
// left = (width - window width) / 2, top = (height - window height) / 2, at
// the size the window will have once shown; a window larger than the area
// is made to fit it, as far as its minimum size allows.
void centre_window(QWidget* window);

// Moves a window that reaches past the screen's free area back inside it.
void keep_on_screen(QWidget* window);

}  // namespace cv
