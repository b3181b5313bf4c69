#include "shell/batch.h"

namespace cv {

Batch::Batch(QWidget* parent) : SmallWindow(parent) {
  setObjectName("Batch");
  setWindowTitle("Batch");
  resize(320, 200);
}

}  // namespace cv
