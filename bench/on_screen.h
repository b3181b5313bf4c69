// The end of a start-up as the start-up rows measure it: the main window on
// the screen (its first expose) and drawn once. The program under test and
// its floors all end there, the same way.
#pragma once

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace cv::bench {

class OnScreen : public QObject {
 public:
  OnScreen(QWindow* window, std::function<void()> done)
      : QObject(window), window_(window), done_(std::move(done)) {
    window->installEventFilter(this);
    if (window->isExposed()) fire();
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Expose && window_->isExposed()) fire();
    return false;
  }

 private:
  // The expose is handled (the window drawn) before the queued call runs.
  void fire() {
    if (fired_) return;
    fired_ = true;
    QTimer::singleShot(0, window_, done_);
  }
  QWindow* window_;
  std::function<void()> done_;
  bool fired_ = false;
};

// Calls done once the shown window w is on the screen and drawn.
inline void when_on_screen(QWidget& w, std::function<void()> done) {
  w.winId();  // makes the window handle if show() has not yet
  new OnScreen(w.windowHandle(), std::move(done));
}

}  // namespace cv::bench
