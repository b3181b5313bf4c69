/*
 * Centres a window, frame included, on its own screen, or on the primary one if it has none.
 */
#include "platform/qt/centre_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace cv {

void centre_window(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect area = screen->geometry();
  QSize size = window->frameGeometry().size();
  // Before it is shown, the larger of hint and current size stands in.
  if (!window->isVisible()) size = window->sizeHint().expandedTo(window->size());
  window->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
}

}  // namespace cv
