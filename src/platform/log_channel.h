// The diagnostic log (region.txt): one line per entry, open from start-up to
// the end of the program. Lines written while it is closed are dropped.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace cv {

class LogChannel {
 public:
  LogChannel() = default;
  ~LogChannel();
  LogChannel(const LogChannel&) = delete;
  LogChannel& operator=(const LogChannel&) = delete;

  // Creates the file anew (an earlier file is replaced). Returns 0, or the
  // number of the failure (the log then stays closed).
  int open(const std::string& native_path);
  void write_line(const std::string& line);
  void close();
  bool is_open() const { return file_ != nullptr || recording_; }

  // Test support: keep every line written while open in memory as well.
  void start_recording() { recording_ = true; }
  const std::vector<std::string>& recorded() const { return recorded_; }

 private:
  std::FILE* file_ = nullptr;
  bool recording_ = false;
  std::vector<std::string> recorded_;
};

}  // namespace cv
