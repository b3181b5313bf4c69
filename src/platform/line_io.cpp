#include "platform/line_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/errors.h"
#include "platform/fs.h"

namespace cv {

namespace {
constexpr size_t stream_buffer_size = 1 << 16;
}

// ---------------------------------------------------------------- reading

LineReader::~LineReader() {
  close();
  std::free(buf_);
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
  file_ = ::fdopen(fd, "rb");
  if (!file_) {
    int e = errno;
    ::close(fd);
    return file_error_number(e, FileUse::Reading);
  }
  std::setvbuf(file_, nullptr, _IOFBF, stream_buffer_size);
  return 0;
}

bool LineReader::next() {
  len_ = 0;
  if (!file_) return false;
  errno = 0;
  ssize_t n = ::getline(&buf_, &cap_, file_);
  if (n < 0) {
    if (std::ferror(file_))
      throw HostError(file_error_number(errno ? errno : EIO, FileUse::Reading));
    return false;
  }
  len_ = static_cast<size_t>(n);
  return true;
}

std::string_view LineReader::text() const {
  size_t n = len_;
  if (n > 0 && buf_[n - 1] == '\n') {
    --n;
    if (n > 0 && buf_[n - 1] == '\r') --n;
  }
  return {buf_, n};
}

void LineReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  len_ = 0;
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
