/*
 * Reads and writes a configuration of five lines known by position alone. Reading takes the raw
 * lines, brings them to Windows-1252 and cuts each to its value; writing joins values and key
 * texts in the same order and turns the values into UTF-8. The order of config_keys, of
 * ConfigValues and of the table in write_config must therefore agree.
 */
#include "state/config.h"

#include <cerrno>
#include <fstream>

#include "base/errors.h"
#include "base/text.h"
#include "platform/fs.h"
#include "platform/replace_file.h"
#include "state/scenario.h"

namespace cv {

// Written for the reader of the file; reading does not compare them, so a changed key text has no
// effect there.
const std::array<const char*, config_line_count> config_keys = {
    ":model directory", ":model executable", ":input option file", ":Data dir",
    ":ACCESS executable"};

// "runs", a tab and ":Data dir" give "runs"; a line that begins with the tab gives an empty value.
std::string config_value(const std::string& line) {
  size_t end = line.find_first_of("\t ");
  return end == std::string::npos ? line : line.substr(0, end);
}

std::array<std::string, config_line_count> read_config_lines(const std::string& native_path) {
  std::ifstream in(native_path, std::ios::binary);
  if (!in) throw HostError(file_error_number(errno, FileUse::Reading));
  std::array<std::string, config_line_count> lines;
  for (std::string& line : lines) {
    // A short file ends the loop early and leaves the remaining lines empty, which is no error.
    if (!std::getline(in, line)) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return decode_config_lines(lines);
}

ConfigValues read_config(const std::string& native_path) {
  const auto lines = read_config_lines(native_path);
  return {config_value(lines[0]), config_value(lines[1]), config_value(lines[2]),
          config_value(lines[3]), config_value(lines[4])};
}

std::array<std::string, config_line_count> decode_config_lines(
    std::array<std::string, config_line_count> lines) {
  static constexpr std::string_view bom = "\xEF\xBB\xBF";
  if (lines[0].compare(0, bom.size(), bom) == 0) lines[0].erase(0, bom.size());
  auto ascii = [](const std::string& line) {
    for (char c : line)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
  };
  // Decided for the file as a whole: one ill-formed line, such as one with a lone byte E9, leaves
  // all five unconverted.
  for (const std::string& line : lines)
    if (!is_utf8(line)) return lines;  // Windows-1252 already, as the state holds texts
  for (std::string& line : lines)
    if (!ascii(line)) line = utf8_to_cp1252(line);
  return lines;
}

void write_config(const Scenario& s, const std::string& native_path) {
  const std::array<const std::string*, config_line_count> values = {
      &s.model_dir, &s.model_exe, &s.opt_file, &s.data_dir, &s.access_exe};
  std::string text;
  for (int i = 0; i < config_line_count; ++i)
    text += cp1252_to_utf8(*values[static_cast<size_t>(i)]) + '\t' +
            config_keys[static_cast<size_t>(i)] + "\r\n";
  // Replaced whole, so that a failure or a crash never leaves half a file.
  if (int failure = replace_file_contents(native_path, text)) throw HostError(failure);
}

}  // namespace cv
