#include "state/region_map.h"

#include <algorithm>
#include <string_view>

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

bool whole_state_code(const std::string& code) {
  return code.size() == 5 && code.compare(2, 3, "000") == 0;
}

// Whole-state entries fill their state, county entries their county (and
// outline its state); entries without an outline are kept to be named. A
// state's own code (SS000) stands for the whole state also in an entry the
// reader completed as a county (at county level the county table's row
// "The State of ..." answers for it).
void add_entries(const UsMap& map, const RegionList& entries, RegionPaint& p) {
  for (const auto& e : entries.entries()) {
    const RegionCls& r = *e.item;
    const std::string_view state_code = std::string_view(r.code).substr(0, 2);
    if (r.isState || whole_state_code(r.code)) {
      if (int s = map.state_index(state_code); s >= 0)
        p.states.push_back(s);
      else
        p.missing_states.push_back(r);
      continue;
    }
    const int c = map.county_index(r.code);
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
}

// The lines between the region and the rest of the map (or the sea), those
// inside it between two listed counties and those outside it, from which
// counties lie in it; and the state lines around the outlined states. The
// other county lines lie inside a filled state or the nation, unseen.
void find_lines(const UsMap& map, RegionPaint& p) {
  std::vector<char> in(map.counties().size(), p.nation ? 1 : 0);
  for (int s : p.states)
    for (const MapOutline& c : map.counties_of(map.states()[size_t(s)].code))
      in[size_t(&c - map.counties().data())] = 1;
  // Flags by position, as every line asks about both its sides.
  std::vector<char> listed_flag(map.counties().size(), 0);
  for (int c : p.counties) in[size_t(c)] = listed_flag[size_t(c)] = 1;
  auto inside = [&](int c) { return c >= 0 && in[size_t(c)]; };
  auto listed = [&](int c) { return c >= 0 && listed_flag[size_t(c)]; };
  const auto& county_sides = map.county_line_sides();
  for (size_t i = 0; i < county_sides.size(); ++i) {
    const MapLineSides& s = county_sides[i];
    if (inside(s.first) != inside(s.second))
      p.edge_lines.push_back(int(i));
    else if (listed(s.first) && listed(s.second))
      p.inner_lines.push_back(int(i));
    else if (!inside(s.first))
      p.plain_lines.push_back(int(i));
  }
  std::vector<char> held_flag(map.states().size(), 0);
  for (int s : p.outlined_states) held_flag[size_t(s)] = 1;
  auto held = [&](int s) { return s >= 0 && held_flag[size_t(s)]; };
  const auto& state_sides = map.state_line_sides();
  for (size_t i = 0; i < state_sides.size(); ++i)
    if (held(state_sides[i].first) || held(state_sides[i].second)) p.held_lines.push_back(int(i));
}

}  // namespace

RegionPaint region_paint(const UsMap& map, int level, const RegionList& entries) {
  RegionPaint p;
  if (level == 3) {
    p.nation = true;
  } else if (level == 0) {
    for (size_t i = 0; i < map.states().size(); ++i) p.states.push_back(int(i));
  } else if (level == 1 || level == 2) {
    add_entries(map, entries, p);
  }
  find_lines(map, p);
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
