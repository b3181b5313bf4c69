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
  return line.size() >= 5 && line[0] == '/' && iequals(line.substr(0, 5), "/END/");
}

std::string file_name_value(const Scenario& s, std::string_view line) {
  if (s.case_insensitive_fs) return packet_value(line);
  size_t colon = line.find(':');
  return trim(colon == std::string_view::npos ? line : line.substr(colon + 1));
}

std::string file_name_text(const Scenario& s, std::string_view name) {
  return s.case_insensitive_fs ? lower(name) : std::string(name);
}

const char* region_code_problem(std::string_view code) {
  const std::string v = upper(trim(code));
  if (v == "/END/") return "would end the /REGION/ packet";
  if (v == "SUBCOUNTY") return "would be read as the region level";
  for (const char* level : region_level_words)
    if (v == level) return "would be read as the region level";
  return nullptr;
}

const char* scc_problem(std::string_view scc) {
  if (!scc.empty() && scc.front() == ' ') return "would lose its leading blanks";
  if (scc.size() > 20) return "is longer than the 20 characters read";
  return nullptr;
}

const char* file_list_problem(std::string_view descriptor, std::string_view file) {
  if (descriptor.empty()) {
    if (file.find(':') != std::string_view::npos)
      return "a file without descriptor may hold no colon";
    return nullptr;
  }
  const size_t colon = descriptor.find(':');
  if (colon == std::string_view::npos) return "a descriptor ends with its colon";
  if (!trim(descriptor.substr(colon + 1)).empty()) return "a descriptor ends at its first colon";
  if (is_end_marker(descriptor)) return "would end the packet";
  return nullptr;
}

}  // namespace cv
