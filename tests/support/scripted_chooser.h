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
  ScriptedChooser() = default;
  // A chooser that answers from owner's script and records in owner's
  // shows: for a window that makes a chooser of its own for each show.
  explicit ScriptedChooser(ScriptedChooser* owner) : owner_(owner) {}

  void setNextFileName(const std::string& path) { script.push_back(path); }
  void setNextCancel() { script.push_back(std::nullopt); }
  // The answer of a dialog in which several files can be chosen.
  void setNextFileNames(const std::vector<std::string>& paths) {
    std::string joined;
    for (const auto& p : paths) joined += (joined.empty() ? "" : "\n") + p;
    script.push_back(joined);
  }

  std::deque<std::optional<std::string>> script;  // cancel when empty
  std::vector<ChooserShow> shows;

 protected:
  std::optional<std::string> run(bool save) override {
    ScriptedChooser& record = owner_ ? *owner_ : *this;
    record.shows.push_back(
        {save, CancelError, Filter, FilterIndex, DialogTitle, InitDir, FileName, Flags});
    if (record.script.empty()) return std::nullopt;
    auto next = record.script.front();
    record.script.pop_front();
    return next;
  }
  std::vector<std::string> run_many() override {
    std::optional<std::string> joined = run(false);
    std::vector<std::string> paths;
    if (!joined) return paths;
    size_t start = 0;
    for (size_t at; (at = joined->find('\n', start)) != std::string::npos; start = at + 1)
      paths.push_back(joined->substr(start, at - start));
    paths.push_back(joined->substr(start));
    return paths;
  }

 private:
  ScriptedChooser* owner_ = nullptr;
};

}  // namespace cv::test
