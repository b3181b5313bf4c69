// The program's logo (the main window's Picture1, the About window, the
// window icon), from the library's resources.
#pragma once

#include <QPixmap>

namespace cv {

// Decoded once: later calls are answered from the pixmap cache.
inline QPixmap logo_pixmap() {
  return QPixmap(QStringLiteral(":/cvgui/logo.png"));
}

}  // namespace cv
