// What a map of a region shows: the outlines to fill for a region level and
// a list of region entries, the states to outline, and the entries that
// have no outline to draw (codes the map data lacks).
#pragma once

#include <string>
#include <vector>

#include "state/scenario.h"
#include "state/us_map.h"

namespace cv {

struct RegionPaint {
  bool nation = false;               // the nation as a whole (US Total)
  std::vector<int> states;           // positions in UsMap::states(), to fill
  std::vector<int> counties;         // positions in UsMap::counties(), to fill
  std::vector<int> outlined_states;  // states holding listed counties
  std::vector<int> edge_lines;       // UsMap::county_lines() around the region: its outline
  std::vector<int> held_lines;       // UsMap::state_lines() around the outlined states
  std::vector<int> inner_lines;      // UsMap::county_lines() between two listed counties
  std::vector<int> plain_lines;      // UsMap::county_lines() with the region on neither side
  std::vector<RegionCls> missing_states, missing_counties;  // not on the map
};

// By level (0 every state, 1 the listed states, 2 the listed counties,
// 3 the nation): a whole-state entry fills its state, a county entry its
// county, whose state is then outlined. Levels 1 and 2 draw every entry
// the list holds, so a county left in the list at level 1 is shown too.
RegionPaint region_paint(const UsMap& map, int level, const RegionList& entries);

// The line that says which entries cannot be drawn, empty when all can:
// "3 selected counties are not on the map: Shannon County SD (46113), ...".
// Names are as the entries hold them (Windows-1252).
std::string region_paint_note(const RegionPaint& paint);

}  // namespace cv
