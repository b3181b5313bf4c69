/*
 * Composes the three lines of the status text and a flag that tells whether the message file was
 * found; the output file has no say in it. Each file line begins with the file's name, and its
 * size and time follow only when the file can be examined.
 */
#include "shell/status_text.h"

#include <algorithm>

#include "base/text.h"
#include "platform/host.h"
#include "state/scenario.h"

namespace cv {
namespace {

// A directory text for comparison: one kind of separator, no trailing one,
// letter case folded.
std::string comparable_dir(const std::string& dir) {
  std::string d = dir;
  std::replace(d.begin(), d.end(), '\\', '/');
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return fold(d);
}

// The file's size and time, when it exists and can be examined.
std::optional<FileInfo> examine(const std::string& dir, const std::string& name) {
  if (name.empty()) return std::nullopt;
  return file_info(join_path(dir, name));
}

}  // namespace

std::string shown_file(const std::string& dir, const std::string& name,
                       const std::string& model_dir) {
  if (comparable_dir(dir) == comparable_dir(join_path(model_dir, "outputs"))) return lower(name);
  return lower(join_path(dir, name));
}

std::string file_details(const std::string& name, const FileInfo& info, Host& host) {
  std::string size = std::to_string(info.size);
  // Pads the name towards 15 characters and the size to 7: a name of 10 and a size of 2048 get 5
  // and 3 spaces. A longer name or size makes its pad negative, and the details are left out
  // altogether.
  long name_pad = 15 - static_cast<long>(name.size());
  long size_pad = 7 - static_cast<long>(size.size());
  if (name_pad < 0 || size_pad < 0) return "";
  return std::string(static_cast<size_t>(std::min(name_pad, 12L)), ' ') +
         std::string(static_cast<size_t>(size_pad), ' ') + size + " bytes " +
         host.format_time(info.modified);
}

StatusText build_status_text(const Scenario& s, Host& host) {
  std::string line1 = "Simulation Run Title       : " + s.title1str;
  std::string line2 =
      "Current Message File     : " + shown_file(s.msg_file_dir, s.msg_file_name, s.model_dir);
  std::string line3 =
      "Current Output Data File : " + shown_file(s.out_data_dir, s.out_data_name, s.model_dir);
  if (auto out = examine(s.out_data_dir, s.out_data_name))
    line3 += file_details(s.out_data_name, *out, host);
  auto msg = examine(s.msg_file_dir, s.msg_file_name);
  if (msg) line2 += file_details(s.msg_file_name, *msg, host);
  return {line1 + "\n" + line2 + "\n" + line3, msg.has_value()};
}

}  // namespace cv
