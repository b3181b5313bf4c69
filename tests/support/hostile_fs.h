// Helpers for the hostile-input tests: a scratch directory per test, files of
// every awkward kind (junk, empty, truncated, directories, symlink loops,
// unreadable) and running a piece of a test as an unprivileged user, since
// files are never unreadable for root.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace cv::test {

// A fresh directory under the system's temporary directory, removed again by
// the destructor (permissions restored first).
class HostileDir {
 public:
  explicit HostileDir(const std::string& tag);
  ~HostileDir();
  HostileDir(const HostileDir&) = delete;
  HostileDir& operator=(const HostileDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

void write_bytes(const std::string& path, std::string_view bytes);
std::string read_bytes(const std::string& path);
// n bytes of fixed pseudo-random junk (binary, with NULs and high bytes).
std::string junk_bytes(size_t n, unsigned seed = 1);
// Makes a and b two symbolic links pointing at each other.
void make_symlink_loop(const std::string& a, const std::string& b);

// Runs fn in a child process that cannot read files it does not own: as user
// nobody when running as root, as the current user otherwise. Returns what fn
// returned, or -1 when the child died (crashed, aborted, was killed) and -2
// when it did not end within timeout_s seconds (it is then killed).
int run_in_child(const std::function<int()>& fn, bool unprivileged, int timeout_s = 30);
// Whether the process runs with root's right to read every file.
bool running_as_root();

}  // namespace cv::test
