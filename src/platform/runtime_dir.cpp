#include "platform/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace cv {
namespace {

// A directory the runtime files may go in: ours, and only ours to use.
bool usable_runtime_dir(const char* dir) {
  struct stat st {};
  return dir && *dir == '/' && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

void ensure_runtime_dir() {
  if (usable_runtime_dir(std::getenv("XDG_RUNTIME_DIR"))) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/cv-gui-runtime-" + std::to_string(::getuid());
  ::mkdir(dir.c_str(), 0700);
  if (usable_runtime_dir(dir.c_str())) ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

}  // namespace cv
