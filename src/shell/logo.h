// The program's logo (the main window's Picture1, the About window) and its
// icon (every window's, the desktop entry's share/cv-gui.svg). Their pixels
// are compiled in (tools/logo_pixels writes them from logo.png and the SVG
// when the program is built): showing them decodes no picture, and start-up
// does not wait for Qt to look through its image plugins.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>

namespace cv {

extern const int logo_width;
extern const int logo_height;
extern const unsigned char logo_pixels[];
extern const int icon_width;
extern const int icon_height;
extern const unsigned char icon_pixels[];

// Made once: later calls are answered from the pixmap cache.
inline QPixmap logo_pixmap() {
  static const QString key = QStringLiteral("cv-gui logo");
  QPixmap pixmap;
  if (!QPixmapCache::find(key, &pixmap)) {
    pixmap = QPixmap::fromImage(QImage(logo_pixels, logo_width, logo_height, logo_width * 4,
                                       QImage::Format_ARGB32_Premultiplied));
    QPixmapCache::insert(key, pixmap);
  }
  return pixmap;
}

// The window icon: square, as window lists and task bars show it.
inline QIcon program_icon() {
  return QIcon(QPixmap::fromImage(QImage(icon_pixels, icon_width, icon_height, icon_width * 4,
                                         QImage::Format_ARGB32_Premultiplied)));
}

}  // namespace cv
