// What tells whether a file was written since a moment: its existence, size
// and modification time to the nanosecond.
#pragma once

#include <ctime>
#include <string>

namespace cv {

struct FileStamp {
  bool exists = false;
  long long size = 0;
  std::time_t modified = 0;
  long long nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of a file (native path); one that does not exist has none.
FileStamp stamp_of(const std::string& native_path);

}  // namespace cv
