#include "platform/log_channel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs.h"

namespace cv {

LogChannel::~LogChannel() {
  close();
}

int LogChannel::open(const std::string& native_path, bool keep_existing) {
  close();
  // O_APPEND: each write lands at the end of the file as it is then, also
  // when another copy has emptied or added to it since.
  const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (keep_existing ? 0 : O_TRUNC);
  fd_ = ::open(native_path.c_str(), flags, 0666);
  return fd_ >= 0 ? 0 : file_error_number(errno ? errno : EIO, FileUse::Creating);
}

void LogChannel::write_line(const std::string& line) {
  if (recording_) recorded_.push_back(line);
  if (fd_ < 0) return;
  const std::string whole = line + '\n';
  size_t done = 0;
  while (done < whole.size()) {
    const ssize_t n = ::write(fd_, whole.data() + done, whole.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a log that cannot be written loses the line, nothing more
    done += static_cast<size_t>(n);
  }
}

void LogChannel::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  recording_ = false;
}

}  // namespace cv
