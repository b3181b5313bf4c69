// Line-by-line reading and writing of option files. Lines are split at '\n'
// and handed out with their line end exactly as read, so a copy can be byte
// for byte; only one line is held in memory at a time. The writer records
// the first failure of any write or flush, so a partial file is never taken
// for a complete one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "platform/file_stamp.h"

namespace cv {

// The most an option file may hold. A line longer than line_bytes (its
// line end included) is refused, and so is a file of more than file_bytes:
// an option file's lines are under a hundred characters and a list of every
// county of the country is a few hundred kilobytes, while a file without
// line ends (or one that never ends, such as a file of /proc) would
// otherwise be taken into memory whole.
struct ReadLimits {
  size_t line_bytes = size_t{1} << 20;  // 1 MB
  long long file_bytes = 256LL << 20;   // 256 MB
};

class LineReader {
 public:
  explicit LineReader(ReadLimits limits = {}) : limits_(limits) {}
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens an ordinary file for reading. Returns 0, or the failure's number
  // (a directory, a pipe or a device gives 75, "Path/File access error").
  int open(const std::string& native_path);
  // Reads the next line; false at the end of the file. A read failure
  // throws HostError with its number, and so does a line or a file beyond
  // the limits (14 "Out of string space", 7 "Out of memory", each with a
  // text that names the limit): nothing after it is read.
  bool next();
  // The line as read, with its line end ("\r\n", "\n" or none at the end);
  // valid until the next call.
  std::string_view raw() const { return line_; }
  // The line without its line end ("\n", or "\r\n").
  std::string_view text() const;
  bool is_open() const { return fd_ >= 0; }
  void close();
  // The print of the file's bytes once every one has been read without a
  // failure (and after close); until then none. A caller that keeps the
  // print of what it read needs no second reading, which would also miss a
  // change made in between.
  const std::optional<ContentPrint>& whole_print() const { return whole_print_; }

 private:
  bool refill();
  bool read_line();
  [[noreturn]] void fail(HostError e);
  ReadLimits limits_;
  int fd_ = -1;
  bool oversized_ = false;            // the file is larger than the limit
  long long total_ = 0;               // bytes read so far
  std::optional<HostError> failure_;  // the failure that stopped the reading
  // The file is read in blocks; a line that lies in one block is handed out
  // where it lies, a longer one is gathered in long_line_.
  std::vector<char> block_;
  size_t begin_ = 0, end_ = 0;  // the part of block_ not handed out yet
  bool at_end_ = false;
  std::string long_line_;
  std::string_view line_;
  ContentPrinter printer_;  // of the bytes read so far
  std::optional<ContentPrint> whole_print_;
};

// Writes through an open descriptor that it does not own (the temporary
// file of a FileReplacement), in blocks of its own buffer.
class LineWriter {
 public:
  explicit LineWriter(int fd) : fd_(fd) {}
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Writes bytes as they are.
  void write_raw(std::string_view bytes);
  // Writes text followed by carriage return and line feed.
  void write_line(std::string_view text);
  // Whether the output so far ends with a line end (true when empty).
  bool at_line_start() const { return at_line_start_; }
  // The number of the first failure, 0 while every write succeeded.
  int error_number() const { return error_; }
  bool failed() const { return error_ != 0; }
  // Writes what is buffered; returns the number of the first failure of
  // the whole write, 0 when everything reached the file.
  int finish();

 private:
  void write_through(std::string_view bytes);
  void flush();
  void start_writeback();
  int fd_;
  // Bytes written to the file, and how many of them the disk was asked to
  // start writing.
  long long written_ = 0, writeback_started_ = 0;
  std::string buffer_;
  int error_ = 0;
  bool at_line_start_ = true;
};

}  // namespace cv
