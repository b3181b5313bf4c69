/*
 * Decides whether a default program named by a desktop entry id can show a file in a window.
 * usable_desktop_default takes the first id of the list, looks it up through the entry folders in
 * order, reads the file found and judges its text by the keys of its main group. When no file is
 * found or it cannot be read, the answer is no.
 */
#include "platform/desktop_entry.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace cv {
namespace {

// Entries are a few kilobytes; a larger file is no entry of a program.
constexpr std::streamsize entry_size_limit = 256 * 1024;

std::string env_or(const char* name, const std::string& fallback) {
  // A variable set to nothing counts as unset.
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The keys of the [Desktop Entry] group (the first of a key counts).
std::map<std::string, std::string> main_group(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  std::string line;
  bool in_main = false;
  while (std::getline(in, line)) {
    const std::string l = trimmed(line);
    if (l.empty() || l[0] == '#') continue;
    if (l[0] == '[') {
      // Each header switches the state, so keys of other groups are passed over.
      in_main = l == "[Desktop Entry]";
      continue;
    }
    if (!in_main) continue;
    // Only the first '=' splits the line: "Exec=app --mode=1" gives the value "app --mode=1".
    const auto eq = l.find('=');
    if (eq == std::string::npos) continue;
    keys.emplace(trimmed(l.substr(0, eq)), trimmed(l.substr(eq + 1)));
  }
  return keys;
}

bool is_true(const std::map<std::string, std::string>& keys, const char* key) {
  const auto it = keys.find(key);
  return it != keys.end() && (it->second == "true" || it->second == "1");
}

}  // namespace

std::vector<std::string> desktop_application_dirs() {
  const std::string home = env_or("HOME", "");
  std::vector<std::string> dirs;
  dirs.push_back(env_or("XDG_DATA_HOME", home + "/.local/share") + "/applications");
  std::istringstream system(env_or("XDG_DATA_DIRS", "/usr/local/share:/usr/share"));
  std::string dir;
  while (std::getline(system, dir, ':')) {
    // An empty piece would turn into "/applications" at the root, so it is skipped.
    if (dir.empty()) continue;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    dirs.push_back(dir + "/applications");
  }
  return dirs;
}

std::optional<std::string> find_desktop_entry(const std::string& id,
                                              const std::vector<std::string>& dirs) {
  // With a slash refused, the lookup takes an id, not a path.
  if (id.empty() || id.find('/') != std::string::npos || id == "." || id == "..") return {};
  // The id as it stands, then with its first dash, first two dashes ...
  // standing for subfolders.
  std::vector<std::string> names{id};
  // For "a-b-c.desktop" this adds "a/b-c.desktop" and then "a/b/c.desktop"; it ends when no dash
  // is left.
  for (std::string name = id;;) {
    const auto dash = name.find('-');
    if (dash == std::string::npos) break;
    name[dash] = '/';
    names.push_back(name);
  }
  // Folders go outside, names inside: any form of the name in an earlier folder beats the exact id
  // in a later one.
  for (const auto& dir : dirs)
    for (const auto& name : names)
      if (is_regular_file(dir + "/" + name)) return dir + "/" + name;
  return {};
}

bool desktop_entry_opens_window(const std::string& text) {
  const auto keys = main_group(text);
  const auto type = keys.find("Type");
  const auto exec = keys.find("Exec");
  if (type == keys.end() || type->second != "Application") return false;
  if (exec == keys.end() || exec->second.empty()) return false;
  return !is_true(keys, "Hidden") && !is_true(keys, "Terminal");
}

bool usable_desktop_default(const std::string& id) {
  const std::string first = trimmed(id.substr(0, id.find(';')));
  const auto file = find_desktop_entry(first, desktop_application_dirs());
  if (!file) return false;
  std::ifstream in(*file, std::ios::binary);
  std::string text(static_cast<size_t>(entry_size_limit), '\0');
  in.read(text.data(), entry_size_limit);
  // Cut to the bytes really read; a file that could not be opened leaves empty text, which has no
  // Type and is refused.
  text.resize(static_cast<size_t>(in.gcount()));
  return desktop_entry_opens_window(text);
}

}  // namespace cv
