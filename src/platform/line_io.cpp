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
  // A file known to be too large is refused at its first line.
  oversized_ = st.st_size > limits_.file_bytes;
  return 0;
}

// Reads the next block; false at the end of the file.
bool LineReader::fill() {
  if (buffer_.empty()) buffer_.resize(stream_buffer_size);
  ssize_t n;
  do {
    n = ::read(fd_, buffer_.data(), buffer_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw HostError(file_error_number(errno, FileUse::Reading));
  total_ += n;
  if (total_ > limits_.file_bytes) oversized_ = true;
  pos_ = 0;
  end_ = static_cast<size_t>(n);
  return n > 0;
}

bool LineReader::next() {
  len_ = 0;
  if (fd_ < 0) return false;
  // After a failure nothing more is read: the rest of a line too long is no
  // line of its own.
  if (failure_) throw *failure_;
  try {
    read_line();
  } catch (const HostError& e) {
    failure_ = e;
    throw;
  } catch (const std::bad_alloc&) {
    failure_ = HostError(err::out_of_memory);
    throw *failure_;
  }
  len_ = line_.size();
  return len_ > 0;
}

// One line into line_, up to and including its line end; empty at the end
// of the file.
void LineReader::read_line() {
  line_.clear();
  for (;;) {
    if (oversized_) {
      throw HostError(err::out_of_memory, "The file is larger than " +
                                              size_text(limits_.file_bytes) +
                                              ", the most an option file may hold");
    }
    if (pos_ == end_ && !fill()) return;
    if (oversized_) continue;
    const char* start = buffer_.data() + pos_;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
    const size_t take = newline ? static_cast<size_t>(newline - start) + 1 : end_ - pos_;
    if (line_.size() + take > limits_.line_bytes) {
      throw HostError(err::out_of_string_space, "A line is longer than " +
                                                    size_text(limits_.line_bytes) +
                                                    ", the most an option file line may hold");
    }
    line_.append(start, take);
    pos_ += take;
    if (newline) return;
  }
}

std::string_view LineReader::text() const {
  size_t n = len_;
  if (n > 0 && line_[n - 1] == '\n') {
    --n;
    if (n > 0 && line_[n - 1] == '\r') --n;
  }
  return {line_.data(), n};
}

void LineReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  len_ = 0;
  pos_ = end_ = 0;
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
