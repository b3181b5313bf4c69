/*
 * Sets up a dialog that deletes itself when closed, so it must be created with new and not be used
 * after closing.
 */
#include "shell/small_window.h"

#include <QPushButton>

namespace cv {

SmallWindow::SmallWindow(QWidget* parent) : QDialog(parent) {
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  // QDialog closes itself on Escape.
}

QPushButton* SmallWindow::make_ok_button() {
  auto* button = new QPushButton("OK", this);
  button->setObjectName("Command1");
  button->setDefault(true);
  connect(button, &QPushButton::clicked, this, &QWidget::close);
  return button;
}

}  // namespace cv
