/*
 * Converts Windows-1252 strings to QString and back, passing through UTF-8 in both directions.
 */
#include "platform/qt/qt_text.h"

#include "base/text.h"

namespace cv {

QString to_qt(const std::string& cp1252) {
  return QString::fromStdString(cp1252_to_utf8(cp1252));
}

std::string from_qt(const QString& text) {
  return utf8_to_cp1252(text.toStdString());
}

}  // namespace cv
