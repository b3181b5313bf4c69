// The application's style: the desktop's own, except that the icon of the
// menu bar's overflow button (shown only when the window is too narrow for
// its menus) is made when it is first needed. Qt makes that icon from
// picture files, and reading them loads every image plugin; the menu bar
// asks for the icon when it is made, so each start-up would wait for those
// plugins before its first frame.
#pragma once

namespace cv {

// Call once, after the QApplication is made and before the first widget.
void use_application_style();

}  // namespace cv
