#include "shell/small_window.h"

namespace cv {

SmallWindow::SmallWindow(QWidget* parent) : QDialog(parent) {
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  // QDialog closes itself on Escape.
}

}  // namespace cv
