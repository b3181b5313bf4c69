// The host and shell hooks the option file benchmarks read and write
// through: every question is answered No, messages are kept (their first
// 200 characters) for the benchmark to check, nothing is shown or started.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/host.h"
#include "state/services.h"

namespace cv::bench {

class QuietHost : public Host {
 public:
  void message(const std::string& text, MsgKind, const std::string&) override {
    messages.push_back(text.substr(0, 200));
  }
  bool ask_yes_no(const std::string&, const std::string&) override { return false; }
  void set_busy(bool) override {}
  void beep() override {}
  void process_events() override {}
  [[noreturn]] void end_process(int code) override { throw ProcessEnded{code}; }
  LogChannel& log_channel() override { return log; }
  std::optional<std::string> now_text() override { return std::string("12/24/26 09:30:00"); }
  std::string format_time(std::time_t) override { return "12/24/26 09:30:00"; }
  std::string current_dir() override { return "."; }
  bool set_current_dir(const std::string&) override { return true; }
  std::string program_dir() override { return "."; }
  long long start_program(const std::string&, const std::vector<std::string>&,
                          const std::string&) override {
    throw HostError(err::file_not_found);
  }
  bool is_running(long long) override { return false; }
  bool start_editor(const std::string&) override { throw HostError(err::file_not_found); }

  std::vector<std::string> messages;
  LogChannel log;
};

// No main window: no status display to refresh.
class NoShell : public ShellHooks {
 public:
  void show_status() override {}
};

}  // namespace cv::bench
