// Small rules of the option file format shared by the reader and the writer.
#pragma once

#include <string>
#include <string_view>

namespace cv {

struct Scenario;

// The start of a line as packet headers are recognised: leading blanks
// removed, upper-cased, at most the first 32 characters (the longest packet
// name has 19).
std::string header_text(std::string_view line);

// True when the first five characters of the line, upper-cased, are "/END/".
bool is_end_marker(std::string_view line);

// A file-name value read from a line: the text after the first colon,
// stripped of blanks. Upper-cased as well when the host's file system ignores
// case; otherwise kept as written, since the case names the file.
std::string file_name_value(const Scenario& s, std::string_view line);

// A file name as written to an option file: lower-cased when the host's file
// system ignores case, as it is otherwise.
std::string file_name_text(const Scenario& s, std::string_view name);

}  // namespace cv
