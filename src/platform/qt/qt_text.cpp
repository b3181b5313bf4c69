#include "platform/qt/qt_text.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "base/text.h"

namespace cv {

QString to_qt(const std::string& cp1252) {
  return QString::fromStdString(cp1252_to_utf8(cp1252));
}

std::string from_qt(const QString& text) {
  return utf8_to_cp1252(text.toStdString());
}

void centre_window(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect area = screen->geometry();
  QSize size = window->frameGeometry().size();
  // Before its first showing a window takes its size hint, unless it was
  // given a size.
  if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized))
    size = window->sizeHint().expandedTo(window->size());
  window->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
}

}  // namespace cv
