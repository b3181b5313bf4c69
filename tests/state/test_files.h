// Whole-file helpers for the option file tests, beside the scratch
// directory and file helpers of tests/support.
#pragma once

#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace cv::test {

// The name the database tests know the scratch directory by.
using TempDir = ScratchDir;

// Joins lines, each ended by CR LF.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace cv::test
