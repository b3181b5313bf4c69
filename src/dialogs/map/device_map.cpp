/*
 * Turns map geometry into thinned device-pixel lines and closed rings, each group on first
 * request. lines_of() and outline_of() feed every line or ring through add_thinned(), which
 * appends to one shared run of points, and finish() then closes the index of starts. Outlines also
 * get their rings turned to a fixed direction, which add_to() relies on when it joins them into
 * one path.
 */
#include "dialogs/map/device_map.h"

#include <algorithm>
#include <cmath>

namespace cv {
namespace {

constexpr float step = 0.8f;  // device pixels, as |dx| + |dy|

// The transform is a scale and a shift (the map's fit): applied by hand, as
// it runs for every point of the map. The first and last points are kept.
void add_thinned(DeviceLines& out, const MapLine& line, const QTransform& t) {
  // Recorded even for an empty line, so line i of the result is still line i of the input.
  out.starts.push_back(uint32_t(out.points.size()));
  const size_t n = line.size();
  if (n == 0) return;
  const float sx = float(t.m11()), sy = float(t.m22()), dx = float(t.dx()), dy = float(t.dy());
  MapPoint last{line[0].x * sx + dx, line[0].y * sy + dy};
  out.points.push_back(last);
  for (size_t i = 1; i < n; ++i) {
    const MapPoint p{line[i].x * sx + dx, line[i].y * sy + dy};
    // The distance is taken from the last point kept, so small steps add up: after (10, 10), the
    // point (10.3, 10.2) is 0.5 away and dropped, but (10.6, 10.4) is 1.0 away and kept.
    if (i + 1 < n && std::abs(p.x - last.x) + std::abs(p.y - last.y) < step) continue;
    out.points.push_back(p);
    last = p;
  }
}

// Twice the signed area of a ring (positive when it turns clockwise on the
// screen, y growing downwards).
double turn(std::span<const MapPoint> ring) {
  // The unit square (0, 0), (1, 0), (1, 1), (0, 1) gives 2. For an empty ring j wraps round, but
  // the loop body does not run.
  double a = 0;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    a += double(ring[j].x) * ring[i].y - double(ring[i].x) * ring[j].y;
  return a;
}

void finish(DeviceLines& lines) {
  // The closing entry lets line(i) read starts[i + 1] for the last line too; it must follow the
  // last add_thinned().
  lines.starts.push_back(uint32_t(lines.points.size()));
}

}  // namespace

DeviceMap::DeviceMap(const UsMap& map, const QTransform& t)
    : map_(map), t_(t), counties_(map.counties().size()), states_(map.states().size()) {}

DeviceMap::~DeviceMap() = default;

DeviceLines DeviceMap::lines_of(const std::vector<MapLine>& lines) const {
  DeviceLines out;
  out.starts.reserve(lines.size() + 1);
  for (const MapLine& line : lines) add_thinned(out, line, t_);
  finish(out);
  return out;
}

DeviceOutline DeviceMap::outline_of(const MapOutline& o) const {
  DeviceOutline out;
  for (const MapPolygon& polygon : o.polygons)
    for (size_t r = 0; r < polygon.rings.size(); ++r) {
      const size_t begin = out.rings.points.size();
      add_thinned(out.rings, polygon.rings[r], t_);
      // The span points into the vector, so nothing may be appended while it is in use. Direction
      // is measured after mapping, on the thinned points: ring 0 is reversed when its turn is
      // negative, a later ring when it is not.
      const std::span<MapPoint> ring(out.rings.points.data() + begin,
                                     out.rings.points.size() - begin);
      // Outer rings clockwise, holes the other way.
      if (ring.size() > 2 && (turn(ring) < 0) == (r == 0)) std::reverse(ring.begin(), ring.end());
    }
  finish(out.rings);
  out.box = t_.mapRect(QRectF(o.box.left, o.box.top, o.box.width(), o.box.height()));
  return out;
}

const DeviceLines& DeviceMap::county_lines() {
  if (!county_lines_) county_lines_ = std::make_unique<DeviceLines>(lines_of(map_.county_lines()));
  return *county_lines_;
}

const DeviceLines& DeviceMap::state_lines() {
  if (!state_lines_) state_lines_ = std::make_unique<DeviceLines>(lines_of(map_.state_lines()));
  return *state_lines_;
}

const DeviceLines& DeviceMap::nation_lines() {
  if (!nation_lines_) nation_lines_ = std::make_unique<DeviceLines>(lines_of(map_.nation_lines()));
  return *nation_lines_;
}

const DeviceOutline& DeviceMap::kept(std::vector<std::unique_ptr<DeviceOutline>>& made,
                                     const std::vector<MapOutline>& from, int i) {
  // i is not checked and must be a valid index into both vectors. The slots are never resized, so
  // a returned reference stays good as long as the DeviceMap.
  auto& slot = made[size_t(i)];
  if (!slot) slot = std::make_unique<DeviceOutline>(outline_of(from[size_t(i)]));
  return *slot;
}

const DeviceOutline& DeviceMap::county(int i) {
  return kept(counties_, map_.counties(), i);
}

const DeviceOutline& DeviceMap::state(int i) {
  return kept(states_, map_.states(), i);
}

const DeviceOutline& DeviceMap::nation() {
  if (!nation_) nation_ = std::make_unique<DeviceOutline>(outline_of(map_.nation()));
  return *nation_;
}

void DeviceMap::add_to(QPainterPath& path, const DeviceOutline& outline) {
  const DeviceLines& rings = outline.rings;
  for (size_t r = 0; r < rings.size(); ++r) {
    const std::span<const MapPoint> ring = rings.line(r);
    // A ring smaller than the thinning step shrinks to its first and last points and encloses
    // nothing.
    if (ring.size() < 3) continue;
    path.moveTo(ring[0].x, ring[0].y);
    for (size_t i = 1; i < ring.size(); ++i) path.lineTo(ring[i].x, ring[i].y);
    path.closeSubpath();
  }
}

}  // namespace cv
