// A RecordingHost that really starts programs: posix_spawn with the
// argument list as given (no shell) in the working directory, and
// waitpid() for is_running. Tests use it to see what a started program
// actually receives.
#pragma once

#include <map>

#include "support/recording_host.h"

namespace cv::test {

class ProcessHost : public RecordingHost {
 public:
  ~ProcessHost() override;

  long long start_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& working_dir) override;
  bool is_running(long long pid) override;
  // The real host waits for the next event here; this one has none to wait
  // for, so it lets a moment pass instead of spinning.
  void process_events() override;

  // Exit status of each process that has ended (as seen by is_running).
  std::map<long long, int> exit_codes;
  int running_polls = 0;  // how often is_running answered true
  long long last_pid = 0;

  // Waits until the last started process has ended; its exit status.
  int wait_last();

 private:
  std::vector<long long> started_pids_;
};

}  // namespace cv::test
