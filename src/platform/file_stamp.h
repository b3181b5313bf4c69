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
  // FNV-1a in four lanes, each over every fourth 64-bit word, folded into
  // one at the end with the last bytes of the file one by one: the lanes'
  // steps do not wait for each other, so a large file is hashed faster than
  // it is read. Each step is a bijection of its lane for a given word, and
  // so is the folding for each lane, so files that differ in one word always
  // differ in their hash.
  static constexpr size_t lanes = 4;
  static constexpr size_t block = lanes * 8;
  static constexpr std::uint64_t basis = 14695981039346656037ull;
  static constexpr std::uint64_t prime = 1099511628211ull;
  void mix_blocks(const char* p, size_t blocks);
  std::uint64_t lane_[lanes] = {basis, basis, basis, basis};
  char tail_[block] = {};
  size_t pending_ = 0;
  long long size_ = 0;
};

}  // namespace cv
