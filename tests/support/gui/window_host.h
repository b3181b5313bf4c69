// The desktop host (QtHost) for tests that need its real program starts:
// message boxes and questions are recorded instead of shown, another copy
// is never running, the end of the process is thrown (ProcessEnded), and a
// test can act from inside each processing of events.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/qt/qt_host.h"

namespace cv::test {

class WindowHost : public QtHost {
 public:
  using QtHost::QtHost;
  void message(const std::string& text, MsgKind, const std::string&) override {
    messages.push_back(text);
  }
  bool ask_yes_no(const std::string& text, const std::string&) override {
    questions.push_back(text);
    return answer;
  }
  int ask_choice(const std::string& text, const std::string&,
                 const std::array<std::string, 3>&) override {
    questions.push_back(text);
    return choice;
  }
  bool other_copy_running() override { return false; }
  [[noreturn]] void end_process(int code) override { throw ProcessEnded{code}; }
  void process_events() override {
    QtHost::process_events();
    ++events;
    if (during_events) during_events();
  }

  std::vector<std::string> messages;
  std::vector<std::string> questions;
  bool answer = true;  // to every Yes/No question
  int choice = 2;      // to every three-answer question: the one that changes nothing
  int events = 0;
  std::function<void()> during_events;
};

}  // namespace cv::test
