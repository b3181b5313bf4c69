// The one boundary between the program's Windows-1252 byte strings and Qt's
// QString.
#pragma once

#include <QString>
#include <string>

namespace cv {

QString to_qt(const std::string& cp1252);
std::string from_qt(const QString& text);

}  // namespace cv
