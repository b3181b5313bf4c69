#include "state/input_file_exists.h"

#include "base/text.h"
#include "platform/fs.h"

namespace cv {
namespace {

// The directory a search for path looks in: the text before the last
// separator; "/" for a file at the root; "" (the current directory) for a
// bare name.
std::string search_dir(const std::string& path) {
  std::string dir = dir_part(path);
  if (dir.empty() && !path.empty() && (path[0] == '/' || path[0] == '\\')) return "/";
  if (dir.size() == 2 && dir[1] == ':') dir += '\\';  // "C:\x.alo": the drive's root
  return dir;
}

}  // namespace

bool input_file_exists(const std::string& path) {
  if (path.empty()) return true;
  std::string name = file_part(path);
  if (name.empty()) return false;  // a path ending in a separator names a folder
  // list_files resolves the directory and matches the name (or its
  // wildcards) without regard to case, skipping folders and hidden files.
  std::string dir = search_dir(path);
  if (!list_files(dir, name).empty()) return true;
  // As in the host's directory search, "name.*" also finds "name" without an
  // extension, so "*.*" finds every file.
  const bool any_extension = name.size() > 2 && name.ends_with(".*");
  return any_extension && !list_files(dir, name.substr(0, name.size() - 2)).empty();
}

}  // namespace cv
