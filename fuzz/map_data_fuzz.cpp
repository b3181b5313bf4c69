// The map data readers: the TopoJSON reader and the compact form's reader,
// then the map built from what they read. The first byte picks the reader.
// Besides crashes it checks that every failure is a MapDataError, that a
// topology read from a pack packs to the same bytes, and that the map's
// outlines are closed rings.
#include <string>
#include <string_view>

#include "state/us_map.h"
#include "state/us_map_topology.h"
#include "support/fuzz_support.h"

using cv::fuzz::check;

namespace {

void check_map(const cv::MapTopology& t) {
  try {
    const cv::UsMap m = cv::UsMap::from_topology(t);
    for (const auto* list : {&m.counties(), &m.states()})
      for (const cv::MapOutline& o : *list)
        for (const cv::MapPolygon& p : o.polygons)
          for (const cv::MapLine& ring : p.rings)
            check(ring.size() >= 4 && ring.front() == ring.back(), "rings are closed");
    check(m.county_lines().size() == m.county_line_sides().size(), "a side pair per line");
  } catch (const cv::MapDataError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    if (data[0] & 1) {
      const cv::MapTopology t = cv::topology_from_pack(input);
      check(cv::pack_topology(t) == input, "a pack read back packs to the same bytes");
      check_map(t);
    } else {
      check_map(cv::topology_from_topojson(input));
    }
  } catch (const cv::MapDataError&) {
  }
  return 0;
}
