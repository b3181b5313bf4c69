#include "shell/shell_paths.h"

#include <cerrno>

#include "platform/fs.h"
#include "base/errors.h"

namespace cv {
namespace {

// "Path/File access error": a folder where a file is wanted.
constexpr int path_file_access_error = 75;

}  // namespace

std::string native_or_spelled(const std::string& path_text) {
  return native_path(path_text).value_or(path_text);
}

std::string native_or_throw(const std::string& path_text) {
  auto p = native_path(path_text);
  if (!p || p->empty()) throw HostError(err::path_not_found);
  return *p;
}

int error_number_for_errno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR: return err::path_not_found;
    case EACCES:
    case EPERM:
    case EROFS: return err::permission_denied;
    case ENOSPC:
    case EDQUOT: return err::disk_full;
    case EISDIR: return path_file_access_error;
    default: return err::io_error;
  }
}

}  // namespace cv
