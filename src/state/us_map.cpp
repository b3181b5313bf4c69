/*
 * Turns a topology of shared border lines into closed outlines, and answers which county or state
 * has a code or lies under a point. UsMap::from_topology first checks the points and references,
 * then has Builder join lines into rings and collect each used line once with the shapes beside
 * it. Shapes are put in code order before anything is built, and both the outlines and the line
 * sides use these positions. The lookups by code depend on that order, as they search by halving.
 * Point lookups go through the outlines one by one, testing the box before the rings.
 */
#include "state/us_map.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "state/us_map_topology.h"

namespace cv {

MapBox MapBox::joined(const MapBox& o) const {
  return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
          std::max(bottom, o.bottom)};
}

namespace {

// Even-odd crossing count of a horizontal ray from p over one closed ring.
bool crosses_odd(const MapLine& ring, MapPoint p) {
  bool inside = false;
  const size_t n = ring.size();
  // j trails i by one and starts at the last point, so each edge is seen once. For an empty ring n
  // - 1 wraps round, but the loop body never runs.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const MapPoint& a = ring[i];
    const MapPoint& b = ring[j];
    // An edge counts only when exactly one end has y greater than p.y. A corner level with p is
    // thus not counted twice, and horizontal edges drop out before the division by b.y - a.y. For
    // the edge (0,0) to (4,4) and p = (1,2) the crossing is at x = 4 * 2 / 4 + 0 = 2, right of p,
    // so it flips.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

size_t arc_index(int32_t ref) {
  return static_cast<size_t>(ref >= 0 ? ref : ~ref);
}

// Keeps a reference to the topology, which must outlive it. The two check methods have to run
// before ring(), outline() and lines(), which index the lines without testing the range.
class Builder {
 public:
  explicit Builder(const MapTopology& t) : t_(t) {}

  // One ring: its lines joined end to start (each line begins where the
  // one before it ends, so that shared point is taken once) and closed.
  MapLine ring(const std::vector<int32_t>& refs) const {
    MapLine out;
    for (int32_t ref : refs) {
      const MapLine& line = arc(ref);
      const size_t skip = out.empty() ? 0 : 1;
      if (ref >= 0)
        out.insert(out.end(), line.begin() + std::ptrdiff_t(std::min(skip, line.size())),
                   line.end());
      else
        out.insert(out.end(), line.rbegin() + std::ptrdiff_t(std::min(skip, line.size())),
                   line.rend());
    }
    if (!out.empty() && !(out.front() == out.back())) out.push_back(out.front());
    return out;
  }

  MapOutline outline(const MapTopology::Shape& shape) const {
    MapOutline o;
    o.code = shape.id;
    o.name = shape.name;
    constexpr float inf = std::numeric_limits<float>::infinity();
    // An inside-out box, so that the first point joined replaces all four sides.
    o.box = {inf, inf, -inf, -inf};
    for (const auto& rings : shape.polygons) {
      MapPolygon polygon;
      for (const auto& refs : rings) {
        MapLine r = ring(refs);
        // A closed triangle already takes four points, as its first is repeated at the end.
        if (r.size() < 4) continue;  // no area
        for (const MapPoint& p : r) o.box = o.box.joined({p.x, p.y, p.x, p.y});
        polygon.rings.push_back(std::move(r));
      }
      if (!polygon.rings.empty()) o.polygons.push_back(std::move(polygon));
    }
    // Without polygons the box is still infinite, so it is set to zeros; from_topology leaves such
    // outlines out of the bounds.
    if (o.polygons.empty()) o.box = {};
    return o;
  }

  // Every line the shapes use, once, in the order of the topology, with the
  // shapes on its two sides (positions in `order`, the shapes' code order).
  struct Lines {
    std::vector<MapLine> lines;
    std::vector<MapLineSides> sides;
  };
  Lines lines(const std::vector<MapTopology::Shape>& shapes,
              const std::vector<size_t>& order) const {
    std::vector<bool> used(t_.arcs.size(), false);
    std::vector<MapLineSides> sides(t_.arcs.size());
    for (size_t k = 0; k < order.size(); ++k)
      for (const auto& polygon : shapes[order[k]].polygons)
        for (const auto& ring : polygon)
          for (int32_t ref : ring) {
            const size_t a = arc_index(ref);
            used[a] = true;
            MapLineSides& s = sides[a];
            // k only grows, so first is the lower position when both are set: a line shared by
            // positions 3 and 7 gets {3, 7}. A shape that uses the line twice is entered once, and
            // a third shape is not recorded.
            if (s.first < 0)
              s.first = int(k);
            else if (s.second < 0 && s.first != int(k))
              s.second = int(k);
          }
    Lines out;
    for (size_t i = 0; i < used.size(); ++i)
      if (used[i]) {
        out.lines.push_back(t_.arcs[i]);
        out.sides.push_back(sides[i]);
      }
    return out;
  }

  // Every point a finite number: a damaged file can hold others, which no
  // outline may take in (rings could not even be told closed).
  void check_points() const {
    for (size_t i = 0; i < t_.arcs.size(); ++i)
      for (const MapPoint& p : t_.arcs[i])
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
          throw MapDataError("map data: line " + std::to_string(i) + " has a point off the plane");
  }

  void check_references(const std::vector<MapTopology::Shape>& shapes) const {
    for (const auto& shape : shapes)
      for (const auto& polygon : shape.polygons)
        for (const auto& ring : polygon)
          for (int32_t ref : ring)
            if (arc_index(ref) >= t_.arcs.size())
              throw MapDataError("map data: shape \"" + shape.id + "\" refers to line " +
                                 std::to_string(ref) + " of " + std::to_string(t_.arcs.size()));
  }

 private:
  const MapLine& arc(int32_t ref) const { return t_.arcs[arc_index(ref)]; }
  const MapTopology& t_;
};

// The positions of the shapes in the order of their codes.
std::vector<size_t> code_order(const std::vector<MapTopology::Shape>& shapes) {
  std::vector<size_t> order(shapes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The result maps new positions to old: ids "06", "01" give {1, 0}. Equal codes keep the order
  // of the data.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t x, size_t y) { return shapes[x].id < shapes[y].id; });
  return order;
}

// Makes one outline per shape, even one without polygons; dropping any would shift the positions
// that lines() stores as sides.
std::vector<MapOutline> outlines_in(const Builder& b, const std::vector<MapTopology::Shape>& shapes,
                                    const std::vector<size_t>& order) {
  std::vector<MapOutline> out;
  out.reserve(shapes.size());
  for (size_t i : order) out.push_back(b.outline(shapes[i]));
  return out;
}

// Requires the list sorted by code; among equal codes the first is found.
int index_of(const std::vector<MapOutline>& sorted, std::string_view code) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), code,
                             [](const MapOutline& o, std::string_view c) { return o.code < c; });
  return it != sorted.end() && it->code == code ? int(it - sorted.begin()) : -1;
}

int outline_at(const std::vector<MapOutline>& outlines, MapPoint p) {
  for (size_t i = 0; i < outlines.size(); ++i)
    if (outlines[i].box.contains(p) && outlines[i].contains(p)) return int(i);
  return -1;
}

}  // namespace

// Flipping over all rings together is what leaves holes out: for a point in a hole the outer ring
// sets inside and the hole's ring clears it.
bool MapOutline::contains(MapPoint p) const {
  if (!box.contains(p)) return false;
  bool inside = false;
  for (const MapPolygon& polygon : polygons)
    for (const MapLine& ring : polygon.rings)
      if (crosses_odd(ring, p)) inside = !inside;
  return inside;
}

UsMap UsMap::from_topology(const MapTopology& t) {
  Builder b(t);
  b.check_points();
  b.check_references(t.counties);
  b.check_references(t.states);
  b.check_references(t.nation);
  UsMap m;
  const std::vector<size_t> county_order = code_order(t.counties);
  const std::vector<size_t> state_order = code_order(t.states);
  m.counties_ = outlines_in(b, t.counties, county_order);
  m.states_ = outlines_in(b, t.states, state_order);
  // The nation is one outline, whatever number of shapes the data gives it.
  MapTopology::Shape whole;
  // Only the polygons are taken over, so the nation's code and name stay empty.
  for (const auto& shape : t.nation)
    whole.polygons.insert(whole.polygons.end(), shape.polygons.begin(), shape.polygons.end());
  m.nation_ = b.outline(whole);
  Builder::Lines county_lines = b.lines(t.counties, county_order);
  Builder::Lines state_lines = b.lines(t.states, state_order);
  m.county_lines_ = std::move(county_lines.lines);
  m.county_sides_ = std::move(county_lines.sides);
  m.state_lines_ = std::move(state_lines.lines);
  m.state_sides_ = std::move(state_lines.sides);
  m.nation_lines_ = b.lines(t.nation, code_order(t.nation)).lines;
  // The default box lies at the origin, so joining to it would stretch the bounds to (0,0); the
  // first outline with polygons replaces it instead.
  bool have_bounds = false;
  auto join = [&](const MapOutline& o) {
    if (o.polygons.empty()) return;
    m.bounds_ = have_bounds ? m.bounds_.joined(o.box) : o.box;
    have_bounds = true;
  };
  join(m.nation_);
  for (const MapOutline& o : m.states_) join(o);
  for (const MapOutline& o : m.counties_) join(o);
  return m;
}

// The pointer leads into this map's own list and must not be used after the map is gone.
const MapOutline* UsMap::county(std::string_view code) const {
  int i = county_index(code);
  return i < 0 ? nullptr : &counties_[size_t(i)];
}

const MapOutline* UsMap::state(std::string_view code) const {
  int i = state_index(code);
  return i < 0 ? nullptr : &states_[size_t(i)];
}

int UsMap::county_index(std::string_view code) const {
  return index_of(counties_, code);
}

int UsMap::state_index(std::string_view code) const {
  return index_of(states_, code);
}

std::span<const MapOutline> UsMap::counties_of(std::string_view state_code) const {
  // Sorting by code puts a state's counties side by side, so the first is found by halving and the
  // rest by walking on. For "06" the range starts at the first code beginning with 06 and stops at
  // the first that does not. A state without counties gives an empty span.
  auto first = std::lower_bound(
      counties_.begin(), counties_.end(), state_code,
      [](const MapOutline& o, std::string_view s) { return o.code.compare(0, 2, s) < 0; });
  auto last = first;
  while (last != counties_.end() && last->code.compare(0, 2, state_code) == 0) ++last;
  return {first, last};
}

int UsMap::county_at(MapPoint p) const {
  return outline_at(counties_, p);
}

int UsMap::state_at(MapPoint p) const {
  return outline_at(states_, p);
}

}  // namespace cv
