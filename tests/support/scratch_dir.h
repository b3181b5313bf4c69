// A fresh directory under the temporary directory (or under base), removed
// with everything in it when the object goes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace cv::test {

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& stem = "cvgui", const std::string& base = "") {
    const std::filesystem::path under =
        base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
    std::string tmpl = (under / (stem + ".XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    // Leave the directory first when a test made it the current one.
    const std::string cwd = std::filesystem::current_path(ec).string();
    if (!ec && cwd.compare(0, path_.size(), path_) == 0)
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of name inside the directory.
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Creates the directory dir/name (and its parents) and returns its path.
  std::string make_dir(const std::string& name) const {
    std::filesystem::create_directories(path_ + "/" + name);
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The whole file; "" when it cannot be read. Read in large blocks: tests
// read files of megabytes thousands of times, and a character at a time is
// slow in an unoptimised build.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char block[1 << 16];
  for (;;) {
    in.read(block, sizeof block);
    if (in.gcount() <= 0) return text;
    text.append(block, static_cast<size_t>(in.gcount()));
  }
}

// Writes an executable shell script.
inline void write_script(const std::string& path, const std::string& body) {
  write_file(path, "#!/bin/sh\n" + body);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec);
}

}  // namespace cv::test
