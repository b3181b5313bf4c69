#include "platform/line_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "base/errors.h"
#include "platform/fs.h"

namespace cv {

namespace {
constexpr size_t stream_buffer_size = 1 << 16;
}

// ---------------------------------------------------------------- reading

namespace {

std::string size_text(unsigned long long bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

LineReader::~LineReader() {
  close();
}

int LineReader::open(const std::string& native_path) {
  close();
  // Opened without blocking, so a named pipe with no writer cannot stop the
  // program; anything but an ordinary file (a directory, a pipe, a device
  // that never ends) is refused before a line is read.
  int fd = ::open(native_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return file_error_number(errno, FileUse::Reading);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return err::path_file_access;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  block_.resize(stream_buffer_size);
  begin_ = end_ = 0;
  at_end_ = false;
  // A file known to be too large is refused at its first line.
  oversized_ = st.st_size > limits_.file_bytes;
  total_ = 0;
  failure_.reset();
  printer_ = ContentPrinter();
  whole_print_.reset();
  return 0;
}

// Stops the reading: this failure and every later call's.
void LineReader::fail(HostError e) {
  failure_ = e;
  whole_print_.reset();
  throw e;
}

// Reads the next block of the file (all of the last one has been handed
// out); false at the end of the file.
bool LineReader::refill() {
  begin_ = end_ = 0;
  while (!at_end_) {
    const ssize_t n = ::read(fd_, block_.data(), block_.size());
    if (n > 0) {
      end_ = static_cast<size_t>(n);
      total_ += n;
      printer_.add(block_.data(), end_);
      if (total_ > limits_.file_bytes) oversized_ = true;
      return true;
    }
    if (n == 0) {
      at_end_ = true;
      if (!oversized_) whole_print_ = printer_.print();
    } else if (errno != EINTR) {
      throw HostError(file_error_number(errno ? errno : EIO, FileUse::Reading));
    }
  }
  return false;
}

bool LineReader::next() {
  line_ = {};
  if (fd_ < 0) return false;
  // After a failure nothing more is read: the rest of a line too long is no
  // line of its own.
  if (failure_) throw *failure_;
  try {
    return read_line();
  } catch (const std::bad_alloc&) {
    fail(HostError(err::out_of_memory));
  }
}

bool LineReader::read_line() {
  const auto too_long = [this] {
    fail(HostError(err::out_of_string_space, "A line is longer than " +
                                                 size_text(limits_.line_bytes) +
                                                 ", the most an option file line may hold"));
  };
  const auto check_size = [this] {
    if (!oversized_) return;
    fail(HostError(err::out_of_memory,
                   "The file is larger than " +
                       size_text(static_cast<unsigned long long>(limits_.file_bytes)) +
                       ", the most an option file may hold"));
  };
  check_size();
  if (begin_ == end_ && !refill()) return false;
  check_size();
  const char* start = block_.data() + begin_;
  if (const void* nl = std::memchr(start, '\n', end_ - begin_)) {
    const size_t n = static_cast<size_t>(static_cast<const char*>(nl) - start) + 1;
    if (n > limits_.line_bytes) too_long();
    line_ = {start, n};
    begin_ += n;
    return true;
  }
  long_line_.assign(start, end_ - begin_);
  if (long_line_.size() > limits_.line_bytes) too_long();
  while (refill()) {
    check_size();
    start = block_.data();
    const void* nl = std::memchr(start, '\n', end_);
    const size_t n = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) + 1 : end_;
    if (long_line_.size() + n > limits_.line_bytes) too_long();
    long_line_.append(start, n);
    if (nl) {
      begin_ = n;
      break;
    }
  }
  line_ = long_line_;
  return true;
}

std::string_view LineReader::text() const {
  size_t n = line_.size();
  if (n > 0 && line_[n - 1] == '\n') {
    --n;
    if (n > 0 && line_[n - 1] == '\r') --n;
  }
  return line_.substr(0, n);
}

void LineReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  line_ = {};
  long_line_ = std::string();
  begin_ = end_ = 0;
  total_ = 0;
  oversized_ = false;
  failure_.reset();
}

// ---------------------------------------------------------------- writing

void LineWriter::write_through(std::string_view bytes) {
  while (!error_ && !bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = file_error_number(n < 0 ? errno : EIO, FileUse::Creating);
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    written_ += n;
  }
  start_writeback();
}

// The files written here replace others and are synced once complete.
// Asking the disk to start writing each full stretch as it is
// written lets that writing go on while the rest is made, so the final
// sync waits only for the last stretch. Only a hint: where the file cannot
// take it (a pipe, another system) nothing changes.
void LineWriter::start_writeback() {
#ifdef __linux__
  constexpr long long stretch = 1 << 20;
  if (written_ - writeback_started_ < stretch) return;
  ::sync_file_range(fd_, writeback_started_, written_ - writeback_started_, SYNC_FILE_RANGE_WRITE);
  writeback_started_ = written_;
#endif
}

void LineWriter::flush() {
  write_through(buffer_);
  buffer_.clear();
}

void LineWriter::write_raw(std::string_view bytes) {
  if (error_ || bytes.empty()) return;
  if (buffer_.size() + bytes.size() > stream_buffer_size) flush();
  // A block larger than the buffer (a very long line) goes through as it is.
  if (bytes.size() >= stream_buffer_size)
    write_through(bytes);
  else
    buffer_.append(bytes);
  at_line_start_ = bytes.back() == '\n';
}

void LineWriter::write_line(std::string_view text) {
  write_raw(text);
  write_raw("\r\n");
}

int LineWriter::finish() {
  if (fd_ < 0 && !error_) error_ = err::io_error;
  flush();
  return error_;
}

}  // namespace cv
