#include "platform/qt/window_placement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace cv {

// The size the window has once shown: a window not shown yet takes its
// layout's size at its first showing unless it was sized explicitly. That
// size is fixed here, so the position below stays right. A window larger
// than the screen's free area is made smaller, down to its minimum size,
// and kept inside the area.
void centre_window(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  QSize size;
  QSize frame(0, 0);  // what the window manager's frame adds
  if (window->isVisible()) {
    size = window->size();
    frame = window->frameGeometry().size() - size;
  } else {
    if (window->layout()) window->layout()->activate();
    size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    size = size.expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize());
    // The frame is not known before the first showing: leave room for a
    // title bar and thin borders.
    frame = QSize(8, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) + 8);
  }
  const QSize room = area.size() - frame;
  const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
  size = size.boundedTo(room).expandedTo(least).boundedTo(window->maximumSize());
  window->resize(size);
  // Centred with its frame once that is known; before, as the window
  // itself, the room left for the frame only keeping the whole inside.
  const QSize outer = size + frame;
  const QSize centred = window->isVisible() ? outer : size;
  const int left = area.x() + std::max(0, (area.width() - centred.width()) / 2);
  int top = area.y() + std::max(0, (area.height() - centred.height()) / 2);
  top = std::max(area.y(), std::min(top, area.y() + area.height() - outer.height()));
  window->move(left, top);
}

void keep_on_screen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize outer = window->frameGeometry().size();
  const int left = std::max(area.left(), std::min(window->x(), area.right() + 1 - outer.width()));
  const int top = std::max(area.top(), std::min(window->y(), area.bottom() + 1 - outer.height()));
  if (left != window->x() || top != window->y()) window->move(left, top);
}

}  // namespace cv
