#include "platform/file_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cv {

FileStamp stamp_of(const std::string& native_path) {
  struct stat st {};
  if (::stat(native_path.c_str(), &st) != 0) return {};
  return {true, static_cast<long long>(st.st_size), st.st_mtim.tv_sec,
          static_cast<long long>(st.st_mtim.tv_nsec)};
}

namespace {

std::uint64_t word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

}  // namespace

void ContentPrinter::add(const char* p, size_t n) {
  size_ += static_cast<long long>(n);
  while (n > 0 && pending_ > 0) {
    tail_[pending_++] = *p++;
    --n;
    if (pending_ == 8) {
      mix(word(tail_));
      pending_ = 0;
    }
  }
  for (; n >= 8; p += 8, n -= 8) mix(word(p));
  while (n > 0) {
    tail_[pending_++] = *p++;
    --n;
  }
}

ContentPrint ContentPrinter::print() const {
  ContentPrinter last = *this;
  for (size_t i = 0; i < pending_; ++i) last.mix(static_cast<unsigned char>(tail_[i]));
  return {true, size_, last.hash_};
}

ContentPrint content_print(const std::string& native_path) {
  const int fd = ::open(native_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  ContentPrint print;
  struct stat st {};
  // Only an ordinary file has content to compare: a pipe or a device would
  // block or never end.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    ContentPrinter printer;
    char buffer[1 << 16];
    bool failed = false;
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      printer.add(buffer, static_cast<size_t>(n));
    }
    if (!failed) print = printer.print();
  }
  ::close(fd);
  return print.readable ? print : ContentPrint{};
}

}  // namespace cv
