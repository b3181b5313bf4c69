// The configuration file cv-gui.ini: config_value on single lines and the
// reading of the file's first five lines, then the path checks start-up
// makes with the values. Besides crashes it checks the value rule (the text
// before the first tab or blank) and the line split against a plain one.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "platform/fs.h"
#include "state/config.h"
#include "support/fuzz_support.h"

using cv::fuzz::check;

namespace {

void value_properties(const std::string& line) {
  std::string v = cv::config_value(line);
  check(line.compare(0, v.size(), v) == 0, "the value begins the line");
  check(v.find_first_of("\t ") == std::string::npos, "the value holds no tab or blank");
  size_t end = line.find_first_of("\t ");
  check(v.size() == (end == std::string::npos ? line.size() : end),
        "the value ends where it should");
}

// The first five lines as the file holds them: split at line feeds, one
// carriage return before the feed dropped, missing lines empty.
std::vector<std::string> plain_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (lines.size() < cv::config_line_count && at < text.size()) {
    size_t nl = text.find('\n', at);
    std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  lines.resize(cv::config_line_count);
  return lines;
}

void file_properties(const std::string& text) {
  const std::string path = cv::fuzz::scratch_dir() + "/cv-gui.ini";
  cv::fuzz::write_file(path, text);
  std::array<std::string, cv::config_line_count> lines;
  try {
    lines = cv::read_config_lines(path);
  } catch (const cv::HostError&) {
    check(false, "an existing readable file could not be read");
  }
  // The lines are decoded as the file is UTF-8 or not; the property is the
  // split into lines, so the expected lines are decoded alike.
  std::vector<std::string> split = plain_lines(text);
  std::array<std::string, cv::config_line_count> first;
  std::copy_n(split.begin(), cv::config_line_count, first.begin());
  const std::array<std::string, cv::config_line_count> expected = cv::decode_config_lines(first);
  for (int i = 0; i < cv::config_line_count; ++i)
    check(lines[static_cast<size_t>(i)] == expected[static_cast<size_t>(i)],
          "the lines are the file's first five lines");
  // The checks of start-up: the model, the option file in the model
  // directory, the data directory and the database program.
  std::string model_dir = cv::config_value(lines[0]);
  (void)cv::file_exists(cv::join_path(model_dir, cv::config_value(lines[1])), cv::FileKind::File);
  (void)cv::file_exists(cv::join_path(model_dir, cv::config_value(lines[2])), cv::FileKind::File);
  (void)cv::file_exists(cv::config_value(lines[3]), cv::FileKind::Directory);
  (void)cv::file_exists(cv::config_value(lines[4]), cv::FileKind::File);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool())
    value_properties(in.ConsumeRemainingBytesAsString());
  else
    file_properties(in.ConsumeRemainingBytesAsString());
  return 0;
}
