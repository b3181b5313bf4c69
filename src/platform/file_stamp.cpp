#include "platform/file_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace cv {

FileStamp stamp_of(const std::string& native_path) {
  struct stat st {};
  if (::stat(native_path.c_str(), &st) != 0) return {};
  return {true, static_cast<long long>(st.st_size), st.st_mtim.tv_sec,
          static_cast<long long>(st.st_mtim.tv_nsec)};
}

ContentPrint content_print(const std::string& native_path) {
  const int fd = ::open(native_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  ContentPrint print;
  struct stat st {};
  // Only an ordinary file has content to compare: a pipe or a device would
  // block or never end.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // FNV-1a, 64 bits.
    std::uint64_t hash = 14695981039346656037ull;
    char buffer[1 << 16];
    bool failed = false;
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        hash ^= static_cast<unsigned char>(buffer[i]);
        hash *= 1099511628211ull;
      }
      print.size += n;
    }
    print.hash = hash;
    print.readable = !failed;
  }
  ::close(fd);
  return print.readable ? print : ContentPrint{};
}

}  // namespace cv
