#include "state/input_files.h"

#include "base/text.h"
#include "state/scenario.h"

namespace cv {

const char* const default_alloc_descriptor = "Allocation File    : ";
const char* const population_descriptor = "Population file    :";

std::string alloc_descriptor_for(const std::string& path) {
  // Positions are 0-based here: the search starts at length - 14, the 1-based
  // position length - 13, and never before the first character.
  size_t start = path.size() > 14 ? path.size() - 14 : 0;
  size_t sep = path.find_first_of("\\/", start);
  if (sep == std::string::npos) return default_alloc_descriptor;
  size_t underscore = path.find('_', sep);
  if (underscore == std::string::npos) return default_alloc_descriptor;
  std::string tail = lower(path.substr(underscore));
  for (int i = 1; i <= 16; ++i)
    if (tail == lower(alloc_suffix(i))) return alloc_label(i);
  return default_alloc_descriptor;
}

}  // namespace cv
