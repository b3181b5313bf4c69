#include "state/region_map.h"

#include <algorithm>

namespace cv {
namespace {

void sort_unique(std::vector<int>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// "Shannon County SD (46113)"; a whole state by its name.
std::string entry_label(const RegionCls& r) {
  std::string name = r.isState ? r.statename : r.county + " " + r.abbr;
  if (name.empty() || name == " ") return r.code;
  return name + " (" + r.code + ")";
}

// "1 selected county is not on the map: A (..), B (..)", at most a few
// names and then how many more.
std::string missing_line(const std::vector<RegionCls>& missing, const char* one, const char* many) {
  constexpr size_t named = 5;
  std::string line = std::to_string(missing.size()) + " selected " +
                     (missing.size() == 1 ? one : many) + " not on the map: ";
  for (size_t i = 0; i < missing.size() && i < named; ++i) {
    if (i) line += ", ";
    line += entry_label(missing[i]);
  }
  if (missing.size() > named) line += " and " + std::to_string(missing.size() - named) + " more";
  return line;
}

}  // namespace

RegionPaint region_paint(const UsMap& map, int level, const RegionList& entries) {
  RegionPaint p;
  if (level == 3) {
    p.nation = true;
    return p;
  }
  if (level == 0) {
    for (size_t i = 0; i < map.states().size(); ++i) p.states.push_back(int(i));
    return p;
  }
  if (level != 1 && level != 2) return p;
  for (const auto& e : entries.entries()) {
    const RegionCls& r = *e.item;
    const std::string state_code = r.code.substr(0, 2);
    if (r.isState) {
      int s = map.state_index(state_code);
      if (s >= 0)
        p.states.push_back(s);
      else
        p.missing_states.push_back(r);
      continue;
    }
    int c = map.county_index(r.code);
    if (c < 0) {
      p.missing_counties.push_back(r);
      continue;
    }
    p.counties.push_back(c);
    if (int s = map.state_index(state_code); s >= 0) p.outlined_states.push_back(s);
  }
  sort_unique(p.states);
  sort_unique(p.counties);
  sort_unique(p.outlined_states);
  return p;
}

std::string region_paint_note(const RegionPaint& paint) {
  std::string note;
  if (!paint.missing_states.empty())
    note = missing_line(paint.missing_states, "state is", "states are");
  if (!paint.missing_counties.empty()) {
    if (!note.empty()) note += "; ";
    note += missing_line(paint.missing_counties, "county is", "counties are");
  }
  return note;
}

}  // namespace cv
