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

// The first five lines of the file (a trailing carriage return dropped);
// lines the file does not have are empty. Throws HostError when the file
// cannot be opened.
std::array<std::string, config_line_count> read_config_lines(const std::string& native_path);

// Writes model_dir, model_exe, opt_file, data_dir and access_exe, each
// followed by a tab and its key text; an existing file is replaced. Throws
// HostError on failure.
void write_config(const Scenario& s, const std::string& native_path);

}  // namespace cv
