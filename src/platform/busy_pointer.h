// Shows the busy pointer for the lifetime of the object, so every way out of
// a long operation, failures included, restores the normal pointer.
#pragma once

#include "platform/host.h"

namespace cv {

class BusyPointer {
 public:
  explicit BusyPointer(Host& host) : host_(host) { host_.set_busy(true); }
  ~BusyPointer() { host_.set_busy(false); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  Host& host_;
};

}  // namespace cv
