// The configuration file cv-gui.ini: five lines, each a value, a tab and a
// key text for people; read by position.
#pragma once

#include <array>
#include <string>

namespace cv {

struct Scenario;

constexpr int config_line_count = 5;
extern const std::array<const char*, config_line_count> config_keys;

// The value of a configuration line: the text before the first tab or the
// first space, whichever comes first; the whole line when it has neither.
std::string config_value(const std::string& line);

// The first five lines of the file (a trailing carriage return dropped),
// decoded by decode_config_lines; lines the file does not have are empty.
// Throws HostError when the file cannot be opened.
std::array<std::string, config_line_count> read_config_lines(const std::string& native_path);

// The five values of the file, path texts (Windows-1252) as the scenario
// holds them: each the config_value of its line of read_config_lines. The
// window's start-up and the batch both read the file through this.
struct ConfigValues {
  std::string model_dir, model_exe, opt_file, data_dir, access_exe;
};
// Throws HostError when the file cannot be opened.
ConfigValues read_config(const std::string& native_path);
// The lines as Windows-1252 texts: read as UTF-8 (a byte order mark
// dropped) when they are well-formed UTF-8, as editors on this host write
// them, else taken as Windows-1252 as they are.
std::array<std::string, config_line_count> decode_config_lines(
    std::array<std::string, config_line_count> lines);

// Writes model_dir, model_exe, opt_file, data_dir and access_exe, each
// followed by a tab and its key text, in UTF-8; an existing file is
// replaced. Throws HostError on failure.
void write_config(const Scenario& s, const std::string& native_path);

}  // namespace cv
