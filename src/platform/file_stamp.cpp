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

// The lanes are worked on in locals: the bytes, read through a char
// pointer, could otherwise be the lanes themselves to the compiler, which
// would then store and load each lane at every step.
void ContentPrinter::mix_blocks(const char* p, size_t blocks) {
  std::uint64_t a = lane_[0], b = lane_[1], c = lane_[2], d = lane_[3];
  for (; blocks > 0; --blocks, p += block) {
    a = (a ^ word(p)) * prime;
    b = (b ^ word(p + 8)) * prime;
    c = (c ^ word(p + 16)) * prime;
    d = (d ^ word(p + 24)) * prime;
  }
  lane_[0] = a;
  lane_[1] = b;
  lane_[2] = c;
  lane_[3] = d;
}

void ContentPrinter::add(const char* p, size_t n) {
  size_ += static_cast<long long>(n);
  while (n > 0 && pending_ > 0) {
    tail_[pending_++] = *p++;
    --n;
    if (pending_ == block) {
      mix_blocks(tail_, 1);
      pending_ = 0;
    }
  }
  mix_blocks(p, n / block);
  p += n / block * block;
  n %= block;
  while (n > 0) {
    tail_[pending_++] = *p++;
    --n;
  }
}

ContentPrint ContentPrinter::print() const {
  std::uint64_t hash = basis;
  const auto mix = [&hash](std::uint64_t w) {
    hash ^= w;
    hash *= prime;
  };
  for (const std::uint64_t lane : lane_) mix(lane);
  for (size_t i = 0; i < pending_; ++i) mix(static_cast<unsigned char>(tail_[i]));
  return {true, size_, hash};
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
