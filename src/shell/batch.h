// The Batch window: no content.
#pragma once

#include "shell/small_window.h"

namespace cv {

class Batch : public SmallWindow {
  Q_OBJECT

 public:
  explicit Batch(QWidget* parent = nullptr);
};

}  // namespace cv
