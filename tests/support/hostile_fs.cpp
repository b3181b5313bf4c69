/*
 * Creates and clears away scratch directories and awkward files for tests, aborting when a
 * directory or link loop cannot be set up.
 */
#include "support/hostile_fs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "support/scratch_dir.h"

namespace cv::test {
namespace fsys = std::filesystem;

HostileDir::HostileDir(const std::string& tag) {
  std::string tmpl = (fsys::temp_directory_path() / ("cvhostile_" + tag + "_XXXXXX")).string();
  // mkdtemp fills in the X characters in place, so the template needs a writable buffer and
  // afterwards holds the real path.
  if (!::mkdtemp(tmpl.data())) std::abort();
  path_ = tmpl;
  ::chmod(path_.c_str(), 0755);  // an unprivileged child must reach its files
}

HostileDir::~HostileDir() {
  std::error_code ec;
  for (auto it = fsys::recursive_directory_iterator(
           path_, fsys::directory_options::skip_permission_denied, ec);
       !ec && it != fsys::recursive_directory_iterator(); it.increment(ec)) {
    // Runs before the increment descends, so a directory the test locked can be entered. Links are
    // skipped because chmod would follow them and change the target, perhaps outside this tree.
    if (!it->is_symlink()) ::chmod(it->path().c_str(), 0700);
  }
  fsys::remove_all(path_, ec);
}

void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_bytes(const std::string& path) {
  return read_file(path);
}

std::string junk_bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// symlink() refuses an existing name, hence the unlinks first. It accepts a missing target, so a
// can point at b before b exists.
void make_symlink_loop(const std::string& a, const std::string& b) {
  ::unlink(a.c_str());
  ::unlink(b.c_str());
  if (::symlink(b.c_str(), a.c_str()) != 0 || ::symlink(a.c_str(), b.c_str()) != 0) std::abort();
}

}  // namespace cv::test
