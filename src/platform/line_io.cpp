#include "platform/line_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/errors.h"
#include "platform/fs.h"

namespace cv {

namespace {
constexpr size_t stream_buffer_size = 1 << 16;
}

// ---------------------------------------------------------------- reading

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
  return 0;
}

// Reads the next block of the file (all of the last one has been handed
// out); false at the end of the file.
bool LineReader::refill() {
  begin_ = end_ = 0;
  while (!at_end_) {
    const ssize_t n = ::read(fd_, block_.data(), block_.size());
    if (n > 0) {
      end_ = static_cast<size_t>(n);
      return true;
    }
    if (n == 0)
      at_end_ = true;
    else if (errno != EINTR)
      throw HostError(file_error_number(errno ? errno : EIO, FileUse::Reading));
  }
  return false;
}

bool LineReader::next() {
  line_ = {};
  if (fd_ < 0 || (begin_ == end_ && !refill())) return false;
  const char* start = block_.data() + begin_;
  if (const void* nl = std::memchr(start, '\n', end_ - begin_)) {
    const size_t n = static_cast<size_t>(static_cast<const char*>(nl) - start) + 1;
    line_ = {start, n};
    begin_ += n;
    return true;
  }
  long_line_.assign(start, end_ - begin_);
  while (refill()) {
    start = block_.data();
    if (const void* nl = std::memchr(start, '\n', end_)) {
      begin_ = static_cast<size_t>(static_cast<const char*>(nl) - start) + 1;
      long_line_.append(start, begin_);
      break;
    }
    long_line_.append(start, end_);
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
  }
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
