// Points for map tests: one well inside an outline (away from its borders,
// so that a pixel drawn there is the outline's own), and the map files of
// the build and the source tree.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "state/scenario.h"
#include "state/us_map.h"

namespace cv::test {

// An entry of a region list as the Region dialog keeps it.
struct RegionEntry {
  const char* code;
  const char* county;
  const char* statename;
  const char* abbr;
  bool is_state;
};

inline RegionList region_list_of(const std::vector<RegionEntry>& entries) {
  RegionList list;
  for (const RegionEntry& e : entries)
    list.add(
        std::make_shared<RegionCls>(RegionCls{e.code, e.county, e.statename, e.abbr, e.is_state}),
        e.code);
  return list;
}

// The compact map form the build makes, and the TopoJSON it is made from.
inline std::string built_map_pack() {
  return std::string(CVGUI_BINARY_DIR) + "/share/cv-gui/us-map.cvmap";
}
inline std::string source_map_json() {
  return std::string(CVGUI_SOURCE_DIR) + "/share/us-atlas/counties-albers-10m.json";
}

// The middle of the longest stretch inside the outline along any of a few
// horizontal lines across its box: far from the borders left and right,
// and on the outline's broadest part.
inline MapPoint interior_point(const MapOutline& o) {
  MapPoint best{};
  float best_length = -1;
  for (int k = 1; k < 16; ++k) {
    const float y = o.box.top + o.box.height() * float(k) / 16.0f;
    std::vector<float> xs;
    for (const MapPolygon& polygon : o.polygons)
      for (const MapLine& ring : polygon.rings)
        for (size_t i = 0; i + 1 < ring.size(); ++i) {
          const MapPoint& a = ring[i];
          const MapPoint& b = ring[i + 1];
          if ((a.y > y) != (b.y > y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      if (xs[i + 1] - xs[i] > best_length) {
        best_length = xs[i + 1] - xs[i];
        best = {(xs[i] + xs[i + 1]) / 2, y};
      }
  }
  return best;
}

}  // namespace cv::test
