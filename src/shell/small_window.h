// What the small windows of the Help and Batch menus share: shown without
// being modal, closed by their OK button or Escape, discarded when closed.
#pragma once

#include <QDialog>

class QPushButton;

namespace cv {

class SmallWindow : public QDialog {
  Q_OBJECT

 public:
  explicit SmallWindow(QWidget* parent);

 protected:
  // The OK button (Command1): the default button, it closes the window.
  QPushButton* make_ok_button();
};

}  // namespace cv
