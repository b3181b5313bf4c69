// What the small windows of the Help and Batch menus share: shown without
// being modal, closed by Escape, discarded when closed.
#pragma once

#include <QDialog>

namespace cv {

class SmallWindow : public QDialog {
  Q_OBJECT

 public:
  explicit SmallWindow(QWidget* parent);
};

}  // namespace cv
