// ShellHooks for tests: records every call in order and answers
// select_option_file from a script: a cancel (thrown as the host's
// "Cancel was selected." error, 32755), or a file that becomes the current
// option file and is read, as the main window does.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "state/services.h"

namespace cv::test {

struct FilePick {
  std::string dir;
  std::string file;
};

class FakeShell : public ShellHooks {
 public:
  void select_option_file() override;
  void show_status() override;
  void set_caption(const std::string& caption) override;

  // Scripts the next selections; an empty script cancels.
  void pick(std::string dir, std::string file) { picks.push_back(FilePick{dir, file}); }
  void cancel() { picks.push_back(std::nullopt); }

  Services* services = nullptr;  // needed for picks that read a file
  std::deque<std::optional<FilePick>> picks;
  // "select", "status", "caption:<text>" in the order of the calls.
  std::vector<std::string> calls;
  int selects = 0, statuses = 0;
  std::vector<std::string> captions;
};

}  // namespace cv::test
