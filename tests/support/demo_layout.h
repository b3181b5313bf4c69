// Lays the demo out in a folder with scripts/lay-out-demo, from the sources
// and the build this code is part of (CVGUI_SOURCE_DIR, CVGUI_BINARY_DIR).
#pragma once

#include <cstdlib>
#include <string>

namespace cv::test {

// True when the demo was laid out in dir (new, or empty).
inline bool lay_out_demo(const std::string& dir) {
  const std::string cmd = std::string("'") + CVGUI_SOURCE_DIR + "/scripts/lay-out-demo' '" + dir +
                          "' '" + CVGUI_BINARY_DIR + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace cv::test
