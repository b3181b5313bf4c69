// The host of cv-opt: message boxes become lines on stderr (and entries of
// the JSON "messages"), questions are answered No, ending the process
// unwinds to main, and nothing is started.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"
#include "state/services.h"

namespace cv::cli {

struct ConsoleMessage {
  std::string kind;  // "plain", "exclamation", "information", "critical" or "question"
  std::string text;  // Windows-1252, as the program raised it
};

class ConsoleHost : public Host {
 public:
  // echo: print every message on stderr as it is raised (the plain output);
  // otherwise messages are only collected (the JSON output).
  explicit ConsoleHost(bool echo);

  void message(const std::string& text, MsgKind kind, const std::string& title) override;
  bool ask_yes_no(const std::string& text, const std::string& title) override;
  void set_busy(bool) override {}
  void beep() override {}
  void process_events() override {}
  // Prints the last message on stderr (unless already printed) and throws
  // ProcessEnded, which main turns into exit status 2.
  [[noreturn]] void end_process(int code) override;
  LogChannel& log_channel() override { return log_; }
  std::optional<std::string> now_text() override;
  std::string format_time(std::time_t t) override;
  std::string current_dir() override;
  bool set_current_dir(const std::string& native_dir) override;
  std::string program_dir() override;
  long long start_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& working_dir) override;
  bool is_running(long long) override { return false; }
  bool start_editor(const std::string& native_file) override;

  const std::vector<ConsoleMessage>& messages() const { return messages_; }
  void set_echo(bool echo) { echo_ = echo; }

 private:
  void record(std::string kind, const std::string& text);

  bool echo_;
  std::vector<ConsoleMessage> messages_;
  LogChannel log_;
};

// cv-opt has no main window: no status display to refresh.
class ConsoleShellHooks : public ShellHooks {
 public:
  void show_status() override {}
};

// "short date, blank, time" of the C locale ("12/24/26 09:30:00"), local time.
std::string short_date_time(std::time_t t);

}  // namespace cv::cli
