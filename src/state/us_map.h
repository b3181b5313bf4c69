// The map of the United States: the outline of every county and state and
// of the nation, in a plane already projected (Alaska and Hawaii as insets),
// with the borders between them each kept once. Built from a topology
// (shared border lines and shapes made of them; see us_map_topology.h),
// read from the TopoJSON data or from its compact prebuilt form.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

struct MapPoint {
  float x = 0;
  float y = 0;
  friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

// A rectangle of the plane; y grows downwards as on the screen.
struct MapBox {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool contains(MapPoint p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
  float width() const { return right - left; }
  float height() const { return bottom - top; }
  // The smallest box holding both.
  MapBox joined(const MapBox& other) const;
};

using MapLine = std::vector<MapPoint>;

// One polygon: its outer boundary first, then its holes; every ring closed
// (its last point equals its first).
struct MapPolygon {
  std::vector<MapLine> rings;
};

// A county (code "06037"), a state ("06") or the nation (code empty).
struct MapOutline {
  std::string code;
  std::string name;  // UTF-8, as the data has it ("Doña Ana")
  std::vector<MapPolygon> polygons;
  MapBox box;
  // Whether the point lies inside (a point in a hole is outside).
  bool contains(MapPoint p) const;
};

// The outlines on the two sides of a border line, as positions in the list
// the line belongs to (counties or states); -1 where there is none (the sea
// or a foreign border).
struct MapLineSides {
  int first = -1;
  int second = -1;
};

struct MapTopology;

class UsMap {
 public:
  // Builds the outlines of the counties, states and nation objects of a
  // topology and the lists of their borders. Throws MapDataError when a
  // shape refers to a border line the topology has not.
  static UsMap from_topology(const MapTopology& topology);

  // Sorted by code.
  const std::vector<MapOutline>& counties() const { return counties_; }
  const std::vector<MapOutline>& states() const { return states_; }
  const MapOutline& nation() const { return nation_; }

  // The outline with that code, or nullptr: a 5-digit county code, a
  // 2-digit state code.
  const MapOutline* county(std::string_view code) const;
  const MapOutline* state(std::string_view code) const;
  // The state of a county: the first two digits of its code.
  static std::string_view state_code_of(std::string_view county_code) {
    return county_code.substr(0, 2);
  }
  // The counties of a state, in code order.
  std::span<const MapOutline> counties_of(std::string_view state_code) const;
  // Position of an outline in counties() / states(); -1 when absent.
  int county_index(std::string_view code) const;
  int state_index(std::string_view code) const;

  // The county or state under a point of the plane; -1 for none.
  int county_at(MapPoint p) const;
  int state_at(MapPoint p) const;

  // The borders, each line once: between any two counties (and the coast),
  // those of the states (their borders and the coast), and the nation's.
  const std::vector<MapLine>& county_lines() const { return county_lines_; }
  const std::vector<MapLine>& state_lines() const { return state_lines_; }
  const std::vector<MapLine>& nation_lines() const { return nation_lines_; }
  // The counties beside each of county_lines(), the states beside each of
  // state_lines().
  const std::vector<MapLineSides>& county_line_sides() const { return county_sides_; }
  const std::vector<MapLineSides>& state_line_sides() const { return state_sides_; }

  // The box holding every outline.
  const MapBox& bounds() const { return bounds_; }

 private:
  std::vector<MapOutline> counties_, states_;
  MapOutline nation_;
  std::vector<MapLine> county_lines_, state_lines_, nation_lines_;
  std::vector<MapLineSides> county_sides_, state_sides_;
  MapBox bounds_;
};

}  // namespace cv
