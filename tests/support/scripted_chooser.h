// A FileChooser for tests: answers each show from a script (a path, or a
// cancel) and records the properties it was shown with.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_chooser.h"

namespace cv::test {

struct ChooserShow {
  bool save;
  bool cancel_error;
  std::string filter;
  int filter_index;
  std::string title;
  std::string init_dir;
  std::string file_name;
  int flags;
};

class ScriptedChooser : public FileChooser {
 public:
  void setNextFileName(const std::string& path) { script.push_back(path); }
  void setNextCancel() { script.push_back(std::nullopt); }

  std::deque<std::optional<std::string>> script;  // cancel when empty
  std::vector<ChooserShow> shows;

 protected:
  std::optional<std::string> run(bool save) override {
    shows.push_back(
        {save, CancelError, Filter, FilterIndex, DialogTitle, InitDir, FileName, Flags});
    if (script.empty()) return std::nullopt;
    auto next = script.front();
    script.pop_front();
    return next;
  }
};

}  // namespace cv::test
