/*
 * Reads and writes files line by line over stdio streams, turning system error codes into the
 * program's own error numbers. A reader is opened, then next and text are called in turn; text is
 * a view into the buffer that next refills, so it must be copied to outlive the following next. A
 * writer keeps its first failure and skips later writes, so the caller learns of a failed write
 * from finish.
 */
#include "state/line_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/errors.h"

namespace cv {

int file_error_number(int errno_value, bool creating) {
  switch (errno_value) {
    // When a file is being created, ENOENT means that its directory is missing, hence the path
    // error; when reading, it is reported as a missing file.
    case ENOENT: return creating ? err::path_not_found : err::file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG: return err::path_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return err::permission_denied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return err::disk_full;
    case EISDIR: return 75;  // Path/File access error
    default: return err::io_error;
  }
}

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
  if (fd < 0) return file_error_number(errno, false);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return file_error_number(EISDIR, false);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file_ = ::fdopen(fd, "rb");
  if (!file_) {
    // errno is saved first because the close may overwrite it.
    int e = errno;
    ::close(fd);
    return file_error_number(e, false);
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
    // getline returns a negative value both at the end of the file and on failure; the stream's
    // error flag tells them apart.
    if (std::ferror(file_)) throw HostError(file_error_number(errno ? errno : EIO, false));
    return false;
  }
  len_ = static_cast<size_t>(n);
  return true;
}

// Strips at most one line end: "ab\r\n" gives "ab", "ab\r\r\n" gives "ab\r", and a last line
// "ab\r" without a newline keeps its carriage return.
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

LineWriter::~LineWriter() {
  if (file_) std::fclose(file_);
}

int LineWriter::open(const std::string& native_path) {
  file_ = std::fopen(native_path.c_str(), "wb");
  if (!file_) return file_error_number(errno, true);
  std::setvbuf(file_, nullptr, _IOFBF, stream_buffer_size);
  error_ = 0;
  at_line_start_ = true;
  return 0;
}

void LineWriter::fail(int errno_value) {
  if (!error_) error_ = file_error_number(errno_value ? errno_value : EIO, false);
}

void LineWriter::write_raw(std::string_view bytes) {
  if (!file_ || error_ || bytes.empty()) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    fail(errno);
    return;
  }
  at_line_start_ = bytes.back() == '\n';
}

void LineWriter::write_line(std::string_view text) {
  write_raw(text);
  write_raw("\r\n");
}

int LineWriter::finish() {
  if (!file_) return error_ ? error_ : err::io_error;
  errno = 0;
  if (std::fflush(file_) != 0) fail(errno);
  if (std::ferror(file_)) fail(errno);
  // The member is cleared before fclose, which ends the stream even when it fails, so the
  // destructor cannot close it a second time.
  std::FILE* f = file_;
  file_ = nullptr;
  errno = 0;
  if (std::fclose(f) != 0) fail(errno);
  return error_;
}

}  // namespace cv
