/*
 * Both functions ask native_path for the mapping and differ in what follows when there is none:
 * the text itself or an exception.
 */
#include "shell/shell_paths.h"

#include "base/errors.h"
#include "platform/fs.h"

namespace cv {

std::string native_or_spelled(const std::string& path_text) {
  return native_path(path_text).value_or(path_text);
}

std::string native_or_throw(const std::string& path_text) {
  auto p = native_path(path_text);
  if (!p || p->empty()) throw HostError(err::path_not_found);
  return *p;
}

}  // namespace cv
