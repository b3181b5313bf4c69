#include "platform/log_channel.h"

#include <cerrno>

#include "platform/fs.h"

namespace cv {

LogChannel::~LogChannel() {
  close();
}

int LogChannel::open(const std::string& native_path) {
  close();
  file_ = std::fopen(native_path.c_str(), "wb");
  return file_ ? 0 : file_error_number(errno ? errno : EIO, FileUse::Creating);
}

void LogChannel::write_line(const std::string& line) {
  if (recording_) recorded_.push_back(line);
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void LogChannel::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  recording_ = false;
}

}  // namespace cv
