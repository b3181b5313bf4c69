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

// Why a value given from outside (cv-opt save --state) would not read back
// as itself, but the reader's upper-casing and stripping of blanks, from the
// line the writer makes of it; nullptr when it would. A value read from a
// file always reads back: these refuse only what no file could hold.
//
// A region code: "/END/" would end /REGION/, a level word would be read as
// the level.
const char* region_code_problem(std::string_view code);
// A source category code: read as the 20 characters after the colon,
// without leading blanks.
const char* scc_problem(std::string_view scc);
// An allocation or population file: the reader takes the line up to its
// first colon as the descriptor, the rest as the file, and stops at a line
// that begins with "/END/".
const char* file_list_problem(std::string_view descriptor, std::string_view file);

}  // namespace cv
