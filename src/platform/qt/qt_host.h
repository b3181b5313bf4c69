// The desktop host: message boxes and the busy pointer through Qt, the clock
// in the system locale's short format, programs started detached from an
// argument list, and the program's directories.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/copy_lock.h"
#include "platform/host.h"

class QTimer;

namespace cv {

// Where cv-gui.ini and region.txt live.
struct HostDirs {
  std::string program_dir;  // cv-gui.ini
  std::string state_dir;    // region.txt
};

// --home DIR gives both; otherwise the executable's directory when it is
// writable, else $XDG_CONFIG_HOME/cv-gui and $XDG_STATE_HOME/cv-gui (created
// when missing).
HostDirs choose_host_dirs(const std::optional<std::string>& home, const std::string& exe_dir);

class QtHost : public Host {
 public:
  explicit QtHost(HostDirs dirs);
  ~QtHost() override;

  void message(const std::string& text, MsgKind kind, const std::string& title) override;
  bool ask_yes_no(const std::string& text, const std::string& title) override;
  int ask_choice(const std::string& text, const std::string& title,
                 const std::array<std::string, 3>& answers) override;
  void set_busy(bool busy) override;
  void beep() override;
  void process_events() override;
  [[noreturn]] void end_process(int code) override;
  LogChannel& log_channel() override { return log_; }
  std::optional<std::string> now_text() override;
  std::string format_time(std::time_t t) override;
  std::string current_dir() override;
  bool set_current_dir(const std::string& native_dir) override;
  std::string program_dir() override { return dirs_.program_dir; }
  std::string state_dir() override { return dirs_.state_dir; }
  bool other_copy_running() override;
  long long start_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& working_dir) override;
  bool is_running(long long pid) override;
  std::optional<ProgramEnd> program_end(long long pid) override;
  void set_error_file(const std::string& native_path) override { error_file_ = native_path; }
  void stop_program(long long pid) override;
  bool start_editor(const std::string& native_file) override;

  // Whether the desktop names a default application for the file (asked
  // through xdg-mime, as the desktop opener decides) that opens a window of
  // its own: a program run in a terminal is none.
  static bool desktop_has_default(const std::string& native_file);

  // The lock file that marks a running copy for this program directory.
  std::string lock_path() const;

 private:
  std::string error_file_;  // for the next start_program
  struct ChildWatch;
  void watch(long long pid);
  void reap(long long pid);

  HostDirs dirs_;
  LogChannel log_;
  // The started programs still running, each watched for its end, and how
  // those that have ended ended.
  std::map<long long, std::unique_ptr<ChildWatch>> watches_;
  std::map<long long, ProgramEnd> ends_;
  std::unique_ptr<QTimer> wake_;  // bounds the wait of process_events
  int busy_depth_ = 0;
  CopyLock lock_;
  std::optional<bool> other_copy_;
};

}  // namespace cv
