// The file selection dialog: the properties callers set before showing it and
// read after a confirmed choice. ShowOpen/ShowSave throw HostError(32755,
// "Cancel was selected.") on a cancel when CancelError is true; with
// CancelError false a cancel returns and FileName keeps its value.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cv {

namespace chooser_flags {
constexpr int overwrite_prompt = 2;      // ask before replacing an existing file
constexpr int no_change_dir = 8;         // leave the current directory unchanged
constexpr int allow_multi_select = 512;  // an open dialog in which several files can be chosen
}  // namespace chooser_flags

class FileChooser {
 public:
  virtual ~FileChooser() = default;

  bool CancelError = false;
  std::string Filter;  // "desc|pattern|desc|pattern"
  int FilterIndex = 1;
  std::string DialogTitle;
  std::string InitDir;
  std::string FileName;
  std::string FileTitle;
  int Flags = 0;
  // Every file chosen (FileName is the first); more than one only with
  // allow_multi_select.
  std::vector<std::string> FileNames;

  void ShowOpen() { show(false); }
  void ShowSave() { show(true); }

 protected:
  // Shows the dialog; returns the chosen full path, or nullopt on cancel.
  virtual std::optional<std::string> run(bool save) = 0;
  // Shows an open dialog in which several files can be chosen; returns the
  // chosen full paths, none on cancel. By default the single choice of run().
  virtual std::vector<std::string> run_many();

 private:
  void show(bool save);
};

// The directory of a chosen file (FileName): the path without its file name
// and the separator before it.
std::string chosen_dir(const std::string& path);

// One entry of a converted filter: its description and its patterns.
struct FilterEntry {
  std::string description;
  std::vector<std::string> patterns;  // blanks dropped; "*.*" means every file
};
// Splits a '|'-separated filter text into its description/pattern pairs.
std::vector<FilterEntry> parse_filter(const std::string& filter);

}  // namespace cv
