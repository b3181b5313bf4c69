// What tells whether a file was written since a moment: its existence, size
// and modification time to the nanosecond; and what tells whether its
// content changed, whatever its time stamp says.
#pragma once

#include <cstdint>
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

// The content of a file: its size and a 64-bit hash of its bytes. Equal
// prints mean the same bytes (but for a collision no editor makes). A file
// that cannot be read has an empty print (readable false).
struct ContentPrint {
  bool readable = false;
  long long size = 0;
  std::uint64_t hash = 0;
  bool operator==(const ContentPrint&) const = default;
};

ContentPrint content_print(const std::string& native_path);

}  // namespace cv
