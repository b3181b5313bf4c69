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

// FNV-1a over 64-bit words, the last bytes of the file one by one: a large
// file is hashed as fast as it is read, and the hash does not depend on how
// the reads split the file. Each step is a bijection of the hash for a given
// word, so files that differ in one word always differ in their hash.
class WordHash {
 public:
  void add(const char* p, size_t n) {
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
  std::uint64_t finish() {
    for (size_t i = 0; i < pending_; ++i) mix(static_cast<unsigned char>(tail_[i]));
    pending_ = 0;
    return hash_;
  }

 private:
  static std::uint64_t word(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  void mix(std::uint64_t w) {
    hash_ ^= w;
    hash_ *= 1099511628211ull;
  }
  std::uint64_t hash_ = 14695981039346656037ull;
  char tail_[8] = {};
  size_t pending_ = 0;
};

}  // namespace

ContentPrint content_print(const std::string& native_path) {
  const int fd = ::open(native_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  ContentPrint print;
  struct stat st {};
  // Only an ordinary file has content to compare: a pipe or a device would
  // block or never end.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    WordHash hash;
    char buffer[1 << 16];
    bool failed = false;
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      hash.add(buffer, static_cast<size_t>(n));
      print.size += n;
    }
    print.hash = hash.finish();
    print.readable = !failed;
  }
  ::close(fd);
  return print.readable ? print : ContentPrint{};
}

}  // namespace cv
