// The one boundary between the program's Windows-1252 byte strings and Qt's
// QString, and small window helpers shared by every window.
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace cv {

QString to_qt(const std::string& cp1252);
std::string from_qt(const QString& text);

// Places the window in the middle of the screen's free area (without panels):
// left = (width - window width) / 2, top = (height - window height) / 2, at
// the size the window will have once shown; a window larger than the area
// is made to fit it, as far as its minimum size allows.
void centre_window(QWidget* window);
// Moves a window that reaches past the screen's free area back inside it.
void keep_on_screen(QWidget* window);

}  // namespace cv
