// The diagnostic log (region.txt): one line per entry, open from start-up to
// the end of the program. Lines written while it is closed are dropped.
// Every line goes to the end of the file in one write, so two copies of the
// program writing to the same log never overwrite or split each other's
// lines, whichever of them created the file last.
#pragma once

#include <string>
#include <vector>

namespace cv {

class LogChannel {
 public:
  LogChannel() = default;
  ~LogChannel();
  LogChannel(const LogChannel&) = delete;
  LogChannel& operator=(const LogChannel&) = delete;

  // Creates the file anew (an earlier file is replaced), or with
  // keep_existing opens it to add to what is there. Returns 0, or the number
  // of the failure (the log then stays closed).
  int open(const std::string& native_path, bool keep_existing = false);
  void write_line(const std::string& line);
  void close();
  bool is_open() const { return fd_ >= 0 || recording_; }

  // Test support: keep every line written while open in memory as well.
  void start_recording() { recording_ = true; }
  const std::vector<std::string>& recorded() const { return recorded_; }

 private:
  int fd_ = -1;
  bool recording_ = false;
  std::vector<std::string> recorded_;
};

}  // namespace cv
