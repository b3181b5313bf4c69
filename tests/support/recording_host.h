// A Host for tests: records every message box, question and log line,
// answers questions from a script, and throws ProcessEnded from
// end_process() so fatal paths can be observed. A fatal path reached
// through a Qt event or signal must not throw (Qt frames do not unwind):
// such a test runs it in a death test with exit_on_end set, and the child
// writes end_report() to stderr and really ends.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/host.h"

namespace cv::test {

struct RecordedMessage {
  std::string text;
  MsgKind kind;
  std::string title;
};

struct StartedProgram {
  std::string program;
  std::vector<std::string> args;
  std::string working_dir;
};

class RecordingHost : public Host {
 public:
  RecordingHost();

  void message(const std::string& text, MsgKind kind, const std::string& title) override;
  bool ask_yes_no(const std::string& text, const std::string& title) override;
  int ask_choice(const std::string& text, const std::string& title,
                 const std::array<std::string, 3>& answers) override;
  void set_busy(bool busy) override;
  void beep() override { ++beeps; }
  void process_events() override { ++events_processed; }
  [[noreturn]] void end_process(int code) override;
  LogChannel& log_channel() override { return log; }
  std::optional<std::string> now_text() override { return now; }
  std::string format_time(std::time_t t) override;
  std::string current_dir() override;
  bool set_current_dir(const std::string& native_dir) override;
  std::string program_dir() override { return program_directory; }
  std::string state_dir() override {
    return state_directory.empty() ? program_directory : state_directory;
  }
  bool other_copy_running() override { return other_copy; }
  long long start_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& working_dir) override;
  bool is_running(long long pid) override;
  void set_error_file(const std::string& native_path) override {
    error_files.push_back(native_path);
  }
  void stop_program(long long pid) override { stops.push_back(pid); }
  bool start_editor(const std::string& native_file) override;

  // What the parent of a death test checks: the exit code, whether the log
  // is still open, the busy depth and messages_report() of the messages.
  std::string end_report(int code) const;

  // Texts of the recorded messages, in order.
  std::vector<std::string> message_texts() const;
  // The log lines written so far.
  const std::vector<std::string>& log_lines() const { return log.recorded(); }

  std::vector<RecordedMessage> messages;
  std::vector<std::string> questions;
  std::deque<bool> answers;  // answers for ask_yes_no; Yes when empty
  // The three-answer questions asked (text) with their answers, and the
  // answers to give (indexes; 2, the one that changes nothing, when empty).
  std::vector<std::string> choice_questions;
  std::vector<std::array<std::string, 3>> choice_answers;
  std::deque<int> choices;
  std::vector<StartedProgram> started;
  std::vector<std::string> error_files;  // set_error_file, in order
  std::vector<long long> stops;          // stop_program, in order
  std::vector<std::string> editors;
  // What start_editor reports: whether an editor or a desktop default
  // application is there (false: the program shows the file itself).
  bool editor_present = true;
  int busy_depth = 0;
  int beeps = 0;
  int events_processed = 0;
  std::optional<int> ended_with;
  // When set, end_process writes end_report() to stderr and calls _exit
  // with the code instead of throwing (for death tests' children).
  bool exit_on_end = false;
  std::optional<std::string> now = std::string("12/24/2026 9:30 AM");
  std::string program_directory;
  std::string state_directory;  // empty: the program directory
  bool other_copy = false;      // what other_copy_running() reports
  // When set, start_program fails with this error number.
  int start_failure = 0;
  // How many is_running checks report the process as running.
  int running_checks = 0;
  LogChannel log;
};

// Message texts one a line between a heading and a closing line, so that a
// death test's output holding it has exactly these messages.
std::string messages_report(const std::vector<std::string>& texts);

}  // namespace cv::test
