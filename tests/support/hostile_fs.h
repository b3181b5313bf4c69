// Helpers for the hostile-input tests: a scratch directory per test and files
// of every awkward kind (junk, empty, truncated, symlink loops).
#pragma once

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

}  // namespace cv::test
