// ShellHooks for tests: counts the refreshes of the status display.
#pragma once

#include "state/services.h"

namespace cv::test {

class FakeShell : public ShellHooks {
 public:
  void show_status() override { ++statuses; }

  int statuses = 0;
};

}  // namespace cv::test
