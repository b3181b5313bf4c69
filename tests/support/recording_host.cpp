/*
 * Replaces the desktop with lists and counters: calls are recorded, and answers come from queues
 * and fields the test sets beforehand. Questions use up their queues from the front and fall back
 * to a fixed answer. Directory changes are real and affect the whole test process, while program
 * starts are only noted.
 */
#include "support/recording_host.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "base/errors.h"

namespace cv::test {

RecordingHost::RecordingHost() {
  log.start_recording();
  char buf[PATH_MAX];
  // The program directory defaults to the one the test runs in, and stays empty if that cannot be
  // read.
  if (::getcwd(buf, sizeof buf)) program_directory = buf;
}

void RecordingHost::message(const std::string& text, MsgKind kind, const std::string& title) {
  messages.push_back({text, kind, title});
}

int RecordingHost::ask_choice(const std::string& text, const std::string&,
                              const std::array<std::string, 3>& offered) {
  choice_questions.push_back(text);
  choice_answers.push_back(offered);
  if (choices.empty()) return 2;
  int c = choices.front();
  choices.pop_front();
  return c;
}

bool RecordingHost::ask_yes_no(const std::string& text, const std::string&) {
  questions.push_back(text);
  if (answers.empty()) return true;
  bool a = answers.front();
  answers.pop_front();
  return a;
}

void RecordingHost::set_busy(bool busy) {
  // Calls nest: true, true, false leaves 1. An unmatched false gives a negative depth, which
  // end_report() shows.
  busy_depth += busy ? 1 : -1;
}

void RecordingHost::end_process(int code) {
  // Set before leaving, so a test that catches ProcessEnded can still read the code here.
  ended_with = code;
  if (exit_on_end) {
    const std::string report = end_report(code);
    std::fwrite(report.data(), 1, report.size(), stderr);
    // _exit() skips destructors and does not flush stdio buffers, so all streams are flushed
    // first.
    std::fflush(nullptr);
    ::_exit(code);
  }
  throw ProcessEnded{code};
}

std::string RecordingHost::end_report(int code) const {
  std::string r = "ended with " + std::to_string(code) + "\n";
  r += log.is_open() ? "log open\n" : "log closed\n";
  r += "busy depth " + std::to_string(busy_depth) + "\n";
  return r + messages_report(message_texts());
}

std::string messages_report(const std::vector<std::string>& texts) {
  std::string r = "messages:\n";
  for (const std::string& t : texts) r += "  " + t + "\n";
  return r + "end of messages\n";
}

// Uses UTC, so results do not depend on the machine's time zone: time 0 gives "01/01/1970 00:00".
std::string RecordingHost::format_time(std::time_t t) {
  char buf[64];
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M", &tm);
  return buf;
}

std::string RecordingHost::current_dir() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

bool RecordingHost::set_current_dir(const std::string& native_dir) {
  return ::chdir(native_dir.c_str()) == 0;
}

long long RecordingHost::start_program(const std::string& program,
                                       const std::vector<std::string>& args,
                                       const std::string& working_dir) {
  // Thrown before recording, so started holds only successful starts. The returned id is the new
  // length of that list: 1 for the first program, 2 for the second.
  if (start_failure) throw HostError(start_failure);
  started.push_back({program, args, working_dir});
  return static_cast<long long>(started.size());
}

bool RecordingHost::is_running(long long) {
  // One countdown serves all ids: with running_checks at 2 the answers are true, true, then false.
  if (running_checks > 0) {
    --running_checks;
    return true;
  }
  return false;
}

bool RecordingHost::start_editor(const std::string& native_file) {
  // The failure number set for program starts applies here too and takes precedence over
  // editor_present. Neither refusal adds to editors.
  if (start_failure) throw HostError(start_failure);
  if (!editor_present) return false;
  editors.push_back(native_file);
  return true;
}

std::vector<std::string> RecordingHost::message_texts() const {
  std::vector<std::string> t;
  for (const auto& m : messages) t.push_back(m.text);
  return t;
}

}  // namespace cv::test
