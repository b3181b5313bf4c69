// The map's border lines and outlines in the device pixels of one picture:
// mapped by the picture's fit and thinned (a point closer than a fraction
// of a pixel to the last one kept cannot be seen, so it is left out). Each
// group is made the first time it is drawn and kept while the picture's
// size and pixel ratio stay, so a change of region maps nothing again.
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "state/us_map.h"

namespace cv {

// Polylines in one run of points.
struct DeviceLines {
  std::vector<MapPoint> points;
  std::vector<uint32_t> starts;  // where each line begins in points, and the end
  size_t size() const { return starts.empty() ? 0 : starts.size() - 1; }
  std::span<const MapPoint> line(size_t i) const {
    return {points.data() + starts[i], points.data() + starts[i + 1]};
  }
};

// An outline's rings, each closed, the outer ones turning one way and the
// holes the other, so that any set of outlines fills rightly as one path
// under the non-zero rule (a hole's content, itself an outline, included).
struct DeviceOutline {
  DeviceLines rings;
  QRectF box;
};

class DeviceMap {
 public:
  // t maps the plane into the picture's pixels (a scale and a shift).
  DeviceMap(const UsMap& map, const QTransform& t);
  ~DeviceMap();

  const QTransform& transform() const { return t_; }
  const UsMap& map() const { return map_; }

  const DeviceLines& county_lines();
  const DeviceLines& state_lines();
  const DeviceLines& nation_lines();
  const DeviceOutline& county(int i);
  const DeviceOutline& state(int i);
  const DeviceOutline& nation();

  // Adds an outline's rings to a path (with the non-zero fill rule).
  static void add_to(QPainterPath& path, const DeviceOutline& outline);

 private:
  DeviceLines lines_of(const std::vector<MapLine>& lines) const;
  DeviceOutline outline_of(const MapOutline& o) const;
  const DeviceOutline& kept(std::vector<std::unique_ptr<DeviceOutline>>& made,
                            const std::vector<MapOutline>& from, int i);

  const UsMap& map_;
  QTransform t_;
  std::unique_ptr<DeviceLines> county_lines_, state_lines_, nation_lines_;
  std::vector<std::unique_ptr<DeviceOutline>> counties_, states_;
  std::unique_ptr<DeviceOutline> nation_;
};

}  // namespace cv
