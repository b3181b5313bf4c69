/*
 * Stateless text rules; the two file-name functions change case only when the scenario's
 * case_insensitive_fs is set.
 */
#include "state/option_text.h"

#include "base/text.h"
#include "state/scenario.h"

namespace cv {

std::string header_text(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  return upper(line.substr(i, 32));
}

bool is_end_marker(std::string_view line) {
  // The size test keeps line[0] in range on an empty line; a leading blank, as in " /END/", gives
  // false.
  return line.size() >= 5 && line[0] == '/' && iequals(line.substr(0, 5), "/END/");
}

std::string file_name_value(const Scenario& s, std::string_view line) {
  if (s.case_insensitive_fs) return packet_value(line);
  size_t colon = line.find(':');
  // Only the first colon splits, so "File : C:\A.POP" gives "C:\A.POP"; without a colon the whole
  // line is the name.
  return trim(colon == std::string_view::npos ? line : line.substr(colon + 1));
}

std::string file_name_text(const Scenario& s, std::string_view name) {
  return s.case_insensitive_fs ? lower(name) : std::string(name);
}

}  // namespace cv
