// A library preloaded into a program under test (LD_PRELOAD) that records,
// in order, every fsync and rename the program makes, in the file named by
// CVGUI_SYNC_LOG: "fsync PATH" (the path of the synced descriptor) and
// "rename FROM TO". The calls themselves go through unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void record(const char* line) {
  const char* log = std::getenv("CVGUI_SYNC_LOG");
  if (!log) return;
  int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  (void)!::write(fd, line, std::strlen(line));
  ::close(fd);
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = ::readlink(link, path, sizeof path - 1);
  path[n > 0 ? n : 0] = '\0';
  char line[4200];
  std::snprintf(line, sizeof line, "fsync %s\n", path);
  record(line);
  static auto real = next<int (*)(int)>("fsync");
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  char line[8300];
  std::snprintf(line, sizeof line, "rename %s %s\n", from, to);
  record(line);
  static auto real = next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}
