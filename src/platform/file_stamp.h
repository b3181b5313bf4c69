// What tells whether a file was written since a moment: its existence, size
// and modification time to the nanosecond; and what tells whether its
// content changed, whatever its time stamp says.
#pragma once

#include <cstddef>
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

// The print of bytes taken in piece by piece, as a reader reads a file: the
// same print as content_print gives a file that holds those bytes, however
// the pieces split them.
class ContentPrinter {
 public:
  void add(const char* bytes, size_t n);
  ContentPrint print() const;  // of every byte added

 private:
  // FNV-1a over 64-bit words, the last bytes of the file one by one: a
  // large file is hashed as fast as it is read. Each step is a bijection of
  // the hash for a given word, so files that differ in one word always
  // differ in their hash.
  void mix(std::uint64_t w) {
    hash_ ^= w;
    hash_ *= 1099511628211ull;
  }
  std::uint64_t hash_ = 14695981039346656037ull;
  char tail_[8] = {};
  size_t pending_ = 0;
  long long size_ = 0;
};

}  // namespace cv
