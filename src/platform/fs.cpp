#include "platform/fs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/errors.h"
#include "base/text.h"

namespace cv {
namespace {

bool exists_native(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// The entry of dir whose name equals name without regard to case; of
// several such entries the first in byte order, whatever the file system's
// order.
std::optional<std::string> find_ignoring_case(const std::string& dir, const std::string& name) {
  // No entry has a longer name: there is nothing to look for.
  if (name.size() > NAME_MAX) return std::nullopt;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  const std::string wanted = utf8_to_cp1252(name);
  std::optional<std::string> found;
  while (dirent* e = ::readdir(d)) {
    if (iequals(utf8_to_cp1252(e->d_name), wanted) && (!found || e->d_name < *found))
      found = e->d_name;
  }
  ::closedir(d);
  return found;
}

// Whether the entry is an ordinary file (a link to one counts): told by
// the entry itself where the file system says, else by stat.
bool is_ordinary_file(const std::string& dir, const dirent& e) {
  if (e.d_type == DT_REG) return true;
  if (e.d_type != DT_UNKNOWN && e.d_type != DT_LNK) return false;
  struct stat st;
  return ::stat((dir + "/" + e.d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Resolves each component that does not exist as spelled by a case-blind
// match in its parent directory. Components after the first unresolvable one
// stay as spelled.
std::string resolve_case(const std::string& path) {
  if (path.empty() || exists_native(path)) return path;
  // The longest leading part that exists as spelled, looked for from the end
  // (mostly only the last component or two are spelled in another case):
  // every component in it exists as spelled too, since the system walks
  // them to reach it, and the one after it does not.
  size_t known = 0, missing = path.size();  // ends of that part and of the next component
  for (size_t k = path.rfind('/'); k != std::string::npos && k > 0; k = path.rfind('/', k - 1)) {
    if (exists_native(path.substr(0, k))) {
      known = k;
      break;
    }
    missing = k;
  }
  std::string out;
  size_t i = 0;
  if (path[0] == '/') {
    out = "/";
    i = 1;
  }
  bool resolving = true;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string comp = path.substr(i, j - i);
    if (!comp.empty()) {
      std::string parent = out.empty() ? "." : out;
      std::string candidate = out + comp;
      if (resolving && comp != "." && comp != ".." && j > known &&
          (j == missing || !exists_native(candidate))) {
        if (auto m = find_ignoring_case(parent, comp))
          candidate = out + *m;
        else
          resolving = false;
      }
      out = candidate;
      if (j < path.size()) out += '/';
    }
    i = j + 1;
  }
  return out;
}

}  // namespace

std::optional<std::string> drive_root(char letter) {
  char lc = cp1252_lower(letter);
  std::string var = std::string("CVGUI_DRIVE_") + cp1252_upper(letter);
  if (const char* v = std::getenv(var.c_str()); v && *v) return std::string(v);
  std::string prefix;
  if (const char* w = std::getenv("WINEPREFIX"); w && *w)
    prefix = w;
  else if (const char* h = std::getenv("HOME"); h && *h)
    prefix = std::string(h) + "/.wine";
  if (prefix.empty()) return std::nullopt;
  std::string link = prefix + "/dosdevices/" + lc + ":";
  char buf[4096];
  ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return std::nullopt;
  std::string target(buf, static_cast<size_t>(n));
  if (target[0] != '/') target = prefix + "/dosdevices/" + target;
  return target;
}

std::string path_text(const std::string& native) {
  return utf8_to_cp1252(native);
}

namespace {

bool has_drive(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

bool entry_exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// A new file in a folder whose name holds a backslash, the folder as spelled.
bool in_spelled_folder(const std::string& p) {
  size_t slash = p.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  const std::string folder = p.substr(0, slash);
  struct stat st;
  return folder.find('\\') != std::string::npos && ::stat(folder.c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}

std::string with_separators(std::string p) {
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

}  // namespace

std::optional<std::string> native_path(const std::string& text) {
  // No file name holds a NUL byte: the system would read the path only up
  // to it and name another file (".\0x" would be the current folder).
  if (text.find('\0') != std::string::npos) return std::nullopt;
  std::string p = cp1252_to_utf8(text);
  // A backslash may be part of a native name: a path names first what
  // exists as spelled, then what exists with its backslashes taken as
  // separators (a path written on Windows), then a new file in a folder as
  // spelled. A drive letter path always has Windows separators.
  if (p.find('\\') != std::string::npos && !has_drive(p)) {
    if (entry_exists(p)) return p;
    std::string split = resolve_case(with_separators(p));
    if (entry_exists(split) || !in_spelled_folder(p)) return split;
    return p;
  }
  p = with_separators(p);
  if (has_drive(p)) {
    auto root = drive_root(p[0]);
    if (!root) return std::nullopt;
    std::string rest = p.substr(2);
    if (rest.empty() || rest[0] != '/') rest = "/" + rest;
    std::string r = *root;
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    p = (r == "/" ? "" : r) + rest;
  }
  return resolve_case(p);
}

bool file_exists(const std::string& path_text, FileKind kind) {
  auto p = native_path(path_text);
  if (!p || p->empty()) return false;
  struct stat st;
  if (::stat(p->c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return true;
  return kind == FileKind::Directory && S_ISDIR(st.st_mode);
}

bool is_directory(const std::string& path_text) {
  auto p = native_path(path_text);
  struct stat st;
  return p && !p->empty() && ::stat(p->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<FileInfo> file_info(const std::string& path_text) {
  auto p = native_path(path_text);
  struct stat st;
  if (!p || p->empty() || ::stat(p->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileInfo{static_cast<long long>(st.st_size), st.st_mtime};
}

namespace {

// The path with its folder part made absolute and free of links, so that two
// spellings of a file not yet created compare equal.
std::string resolved_folder_path(const std::string& p) {
  size_t slash = p.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  char buf[PATH_MAX];
  if (!::realpath(dir.c_str(), buf)) return p;
  std::string r = buf;
  return (r == "/" ? r : r + "/") + name;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  const bool has_a = ::stat(a.c_str(), &sa) == 0, has_b = ::stat(b.c_str(), &sb) == 0;
  if (has_a && has_b) return same_entry(sa, sb);
  if (has_a != has_b) return false;
  return resolved_folder_path(a) == resolved_folder_path(b);
}

bool same_entry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int file_error_number(int errno_value, FileUse use) {
  switch (errno_value) {
    case ENOENT: return use == FileUse::Creating ? err::path_not_found : err::file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG: return err::path_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return err::permission_denied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return err::disk_full;
    case EISDIR:
    case ENXIO: return err::path_file_access;
    default: return err::io_error;
  }
}

bool wildcard_match(const std::string& pattern, const std::string& name) {
  size_t p = 0, n = 0, star = std::string::npos, mark = 0;
  while (n < name.size()) {
    // A '*' is always a wildcard, also where the name holds a '*' itself.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || cp1252_upper(pattern[p]) == cp1252_upper(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> folder_files_unsorted(const std::string& dir_text) {
  const auto dir = native_path(dir_text);
  return dir ? native_folder_files_unsorted(*dir) : std::vector<std::string>{};
}

std::vector<std::string> native_folder_files_unsorted(const std::string& native_dir) {
  std::vector<std::string> names;
  const std::string d = native_dir.empty() ? "." : native_dir;
  DIR* h = ::opendir(d.c_str());
  if (!h) return names;
  while (dirent* e = ::readdir(h)) {
    if (e->d_name[0] == '\0' || e->d_name[0] == '.' || !is_ordinary_file(d, *e)) continue;
    names.push_back(path_text(e->d_name));
  }
  ::closedir(h);
  return names;
}

std::vector<std::string> folder_files(const std::string& dir_text) {
  std::vector<std::string> found = folder_files_unsorted(dir_text);
  std::vector<std::string> folded;
  folded.reserve(found.size());
  for (const std::string& n : found) folded.push_back(fold(n));
  // The positions are sorted, by the folded names (plain bytes to compare),
  // as listed_before orders them.
  std::vector<unsigned> order(found.size());
  for (unsigned i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
    const int c = folded[a].compare(folded[b]);
    return c != 0 ? c < 0 : found[a] < found[b];
  });
  std::vector<std::string> names;
  names.reserve(found.size());
  for (unsigned i : order) names.push_back(std::move(found[i]));
  return names;
}

std::vector<std::string> list_files(const std::string& dir_text, const std::string& pattern) {
  std::vector<std::string> names = folder_files(dir_text);
  std::erase_if(names, [&](const std::string& n) { return !wildcard_match(pattern, n); });
  return names;
}

}  // namespace cv
