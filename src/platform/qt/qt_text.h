// The one boundary between the program's Windows-1252 byte strings and Qt's
// QString, and small window helpers shared by every window.
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace cv {

QString to_qt(const std::string& cp1252);
std::string from_qt(const QString& text);

// Places the window in the middle of the screen:
// left = (screen width - window width) / 2, top = (screen height - window height) / 2.
void centre_window(QWidget* window);

}  // namespace cv
