// The map data: TopoJSON decoding (delta-encoded quantised lines, polygons
// with holes, multipolygons, reversed lines), the compact form, and the real
// county and state outlines.
#include "state/us_map.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "state/us_map_topology.h"
#include "support/map_points.h"

namespace cv::test {
namespace {

// A small topology, quantised by the transform (x * 0.5 + 10, y * 0.5 + 20):
// county 01001 a square with a hole, county 01003 filling the hole (the
// hole's line walked backwards), county 02001 a triangle and 02003 a
// diamond made of two lines. State 01 is the square, state 02 the other
// two; the nation both.
const char* const fixture = R"({
  "type": "Topology",
  "bbox": [10, 20, 32, 24],
  "transform": {"scale": [0.5, 0.5], "translate": [10, 20]},
  "objects": {
    "counties": {"type": "GeometryCollection", "geometries": [
      {"type": "Polygon", "arcs": [[0], [1]], "id": "01001", "properties": {"name": "Square"}},
      {"type": "Polygon", "arcs": [[-2]], "id": "01003", "properties": {"name": "Ca\u00f1on"}},
      {"type": "MultiPolygon", "arcs": [[[2]]], "id": "02001", "properties": {"name": "Tri"}},
      {"type": "Polygon", "arcs": [[3, 4]], "id": "02003", "properties": {"name": "Diamond"}},
      {"type": null, "id": "99999"}
    ]},
    "states": {"type": "GeometryCollection", "geometries": [
      {"type": "MultiPolygon", "arcs": [[[2]], [[3, 4]]], "id": "02", "properties": {"name": "Two"}},
      {"type": "MultiPolygon", "arcs": [[[0]]], "id": "01", "properties": {"name": "One"}}
    ]},
    "nation": {"type": "GeometryCollection", "geometries": [
      {"type": "MultiPolygon", "arcs": [[[0]], [[2]], [[3, 4]]]}
    ]}
  },
  "arcs": [
    [[0, 0], [8, 0], [0, 8], [-8, 0], [0, -8]],
    [[2, 2], [0, 4], [4, 0], [0, -4], [-4, 0]],
    [[20, 0], [4, 0], [0, 4], [-4, -4]],
    [[40, 0], [4, 4], [-4, 4]],
    [[40, 8], [-4, -4], [4, -4]]
  ]
})";

using Ring = std::vector<MapPoint>;

// Decoded at the first call and then shared by the tests, which is why it is handed out const.
// Tests that need a damaged topology decode the fixture again and change their own copy.
const UsMap& fixture_map() {
  static const UsMap m = UsMap::from_topology(topology_from_topojson(fixture));
  return m;
}

// The real data, as the program reads it (built by the build).
const UsMap& real_map() {
  // Loaded once per process, since several tests below read the same large map.
  static const UsMap m = load_us_map(built_map_pack());
  return m;
}

// Follows the numbers of the fixture through decoding: the steps between points are summed first,
// and the transform is applied to the sums. Expected coordinates are exact because the scale of
// 0.5 has no rounding error in a float.
TEST(MapTopoJson, DecodesQuantisedLinesIntoRingsWithHoles) {
  const UsMap& m = fixture_map();
  ASSERT_EQ(m.counties().size(), 4u);  // the null geometry has no outline
  const MapOutline* square = m.county("01001");
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->name, "Square");
  ASSERT_EQ(square->polygons.size(), 1u);
  ASSERT_EQ(square->polygons[0].rings.size(), 2u);
  EXPECT_EQ(square->polygons[0].rings[0], (Ring{{10, 20}, {14, 20}, {14, 24}, {10, 24}, {10, 20}}));
  EXPECT_EQ(square->polygons[0].rings[1], (Ring{{11, 21}, {11, 23}, {13, 23}, {13, 21}, {11, 21}}));
  // The hole's line walked backwards.
  EXPECT_EQ(m.county("01003")->polygons[0].rings[0],
            (Ring{{11, 21}, {13, 21}, {13, 23}, {11, 23}, {11, 21}}));
  // The JSON escape for the accented letter comes out as its two UTF-8 bytes.
  EXPECT_EQ(m.county("01003")->name, "Ca\xc3\xb1on");
  // Two lines joined: their common point once.
  EXPECT_EQ(m.county("02003")->polygons[0].rings[0],
            (Ring{{30, 20}, {32, 22}, {30, 24}, {28, 22}, {30, 20}}));
  // State 02 lists the triangle and the diamond as separate polygons, so they must not be merged
  // into one with two rings, where the second would count as a hole.
  EXPECT_EQ(m.state("02")->polygons.size(), 2u);
  EXPECT_FLOAT_EQ(square->box.right, 14);
  EXPECT_FLOAT_EQ(m.bounds().left, 10);
  EXPECT_FLOAT_EQ(m.bounds().right, 32);
  EXPECT_FLOAT_EQ(m.bounds().bottom, 24);
}

// Looks up points by position, with the answer given as an index into the counties or states. The
// points are chosen inside a hole, between a hole and the outer edge, in separate shapes and in
// the gap between shapes.
TEST(MapTopoJson, HitTestsKnowHolesAndIslands) {
  const UsMap& m = fixture_map();
  auto county_at = [&](float x, float y) {
    int i = m.county_at({x, y});
    // A negative index means that no county holds the point, and it has to be tested before the
    // conversion to size_t.
    return i < 0 ? std::string("none") : m.counties()[size_t(i)].code;
  };
  EXPECT_EQ(county_at(12, 22), "01003");  // in the hole of 01001
  // Inside the square, which spans 10 to 14, but outside its hole, which spans 11 to 13.
  EXPECT_EQ(county_at(10.5f, 23.5f), "01001");
  EXPECT_EQ(county_at(21.5f, 20.5f), "02001");
  EXPECT_EQ(county_at(30, 22), "02003");
  // The square ends at x = 14 and the triangle starts at x = 20, so 16 is in neither.
  EXPECT_EQ(county_at(16, 22), "none");
  EXPECT_EQ(m.states()[size_t(m.state_at({12, 22}))].code, "01");  // the state has no hole
  EXPECT_EQ(m.states()[size_t(m.state_at({30, 22}))].code, "02");
}

TEST(MapTopoJson, KeepsEachBorderLineOnce) {
  const UsMap& m = fixture_map();
  // The counties make six references to the five lines: 0, 1, 1 again backwards, 2, 3 and 4. A
  // reversed reference has to count as the same line, or the shared border would be drawn twice.
  EXPECT_EQ(m.county_lines().size(), 5u);  // line 1 borders two counties
  EXPECT_EQ(m.state_lines().size(), 4u);   // not the hole's
  EXPECT_EQ(m.nation_lines().size(), 4u);
  EXPECT_EQ(m.counties_of("02").size(), 2u);
  EXPECT_EQ(m.counties_of("01").front().code, "01001");
  // An unknown state code gives an empty range rather than an error.
  EXPECT_TRUE(m.counties_of("03").empty());
}

// Packs the topology, reads it back and builds a map from it, then compares that with the map
// built straight from the JSON. The sizes are asserted before each loop because the loops index
// both maps with the same counter.
TEST(MapPack, ReadsBackToTheSameMap) {
  const MapTopology t = topology_from_topojson(fixture);
  const std::string pack = pack_topology(t);
  EXPECT_TRUE(looks_like_pack(pack));
  // The two formats are told apart by their content, so JSON text must not pass for a pack.
  EXPECT_FALSE(looks_like_pack(fixture));
  const UsMap back = UsMap::from_topology(topology_from_pack(pack));
  const UsMap& m = fixture_map();
  ASSERT_EQ(back.counties().size(), m.counties().size());
  for (size_t i = 0; i < m.counties().size(); ++i) {
    EXPECT_EQ(back.counties()[i].code, m.counties()[i].code);
    EXPECT_EQ(back.counties()[i].name, m.counties()[i].name);
    ASSERT_EQ(back.counties()[i].polygons.size(), m.counties()[i].polygons.size());
    for (size_t p = 0; p < m.counties()[i].polygons.size(); ++p)
      EXPECT_EQ(back.counties()[i].polygons[p].rings, m.counties()[i].polygons[p].rings);
  }
  EXPECT_EQ(back.state_lines(), m.state_lines());
  // The box is checked on the topology itself, apart from the outlines, against the fourth number
  // of the fixture's bbox, less its neighbours: right is 32.
  EXPECT_FLOAT_EQ(topology_from_pack(pack).bbox.right, 32);
}

TEST(MapPack, RefusesEveryTruncationAndTrailingBytes) {
  const std::string pack = pack_topology(topology_from_topojson(fixture));
  // Cuts the pack at each length from 0 to one byte short of the whole, so the end falls within
  // every field once. A reader that took a missing tail for an empty list would be caught at some
  // length.
  for (size_t n = 0; n < pack.size(); ++n)
    EXPECT_THROW(topology_from_pack(std::string_view(pack).substr(0, n)), MapDataError)
        << "cut at " << n << " of " << pack.size();
  EXPECT_THROW(topology_from_pack(pack + "x"), MapDataError);
}

// Each count read from a pack has to be held against the bytes that remain before memory is set
// aside for it; otherwise a few changed bytes could ask for gigabytes and end in a different
// exception.
TEST(MapPack, RefusesAHugeCountWithoutReservingForIt) {
  std::string pack = pack_topology(topology_from_topojson(fixture));
  // The line count follows the magic (8 bytes) and the box (16 bytes).
  pack[24] = pack[25] = pack[26] = pack[27] = '\xff';
  // Four bytes of ff read as 4294967295 in either byte order when unsigned, far more lines than
  // the small pack can hold.
  EXPECT_THROW(topology_from_pack(pack), MapDataError);
}

TEST(MapTopology, RefusesPointsThatAreNotFiniteNumbers) {
  for (float bad :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    MapTopology t = topology_from_topojson(fixture);
    t.arcs[2][1].y = bad;
    EXPECT_THROW(UsMap::from_topology(t), MapDataError);
  }
}

TEST(MapTopology, RefusesAReferenceToAMissingLine) {
  MapTopology t = topology_from_topojson(fixture);
  t.states[0].polygons[0][0].push_back(~7);
  EXPECT_THROW(UsMap::from_topology(t), MapDataError);
}

// One malformed document; the name becomes the last part of the test's name, so it may hold
// letters, digits and underscores but no spaces.
struct BadJson {
  const char* name;
  std::string text;
};

// Runs the same check for each malformed document, so that a failure names the input that was
// accepted.
class MapTopoJsonRefuses : public ::testing::TestWithParam<BadJson> {};

TEST_P(MapTopoJsonRefuses, WithMapDataError) {
  EXPECT_THROW(topology_from_topojson(GetParam().text), MapDataError);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MapTopoJsonRefuses,
    ::testing::Values(BadJson{"Empty", ""}, BadJson{"UnterminatedString", R"({"type": "Topol)"},
                      BadJson{"DeepNesting", std::string(100000, '[')},
                      BadJson{"NotATopology", R"({"type": "FeatureCollection", "features": []})"},
                      BadJson{"NoArcs", R"({"type": "Topology", "objects": {}})"},
                      BadJson{"NoCounties", R"({"type": "Topology", "arcs": [], "objects": {}})"},
                      BadJson{"FractionalReference",
                              R"({"type":"Topology","arcs":[[[0,0],[1,0],[0,1],[-1,-1]]],"objects":{
                  "counties":{"type":"GeometryCollection","geometries":[
                    {"type":"Polygon","arcs":[[0.5]]}]},
                  "states":{"type":"GeometryCollection","geometries":[]},
                  "nation":{"type":"GeometryCollection","geometries":[]}}})"},
                      BadJson{"HugeReference",
                              R"({"type":"Topology","arcs":[],"objects":{
                  "counties":{"type":"GeometryCollection","geometries":[
                    {"type":"Polygon","arcs":[[1e300]]}]}}})"},
                      BadJson{"PositionWithoutNumbers",
                              R"({"type":"Topology","arcs":[[["a"]]],"objects":{}})"},
                      BadJson{"BadEscape", R"({"type": "Topo\qlogy"})"},
                      BadJson{"TextAfterTheDocument", R"({"type": "Topology"} x)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapData, CandidatesPutTheVariableFirstThenBesideTheProgram) {
  // Without the variable two places remain, both relative to the program's directory, and the
  // order is that of the search.
  EXPECT_EQ(map_data_candidates("/opt/cv/bin", nullptr),
            (std::vector<std::string>{"/opt/cv/bin/../share/cv-gui/us-map.cvmap",
                                      "/opt/cv/bin/share/cv-gui/us-map.cvmap"}));
  EXPECT_EQ(map_data_candidates("/opt/cv/bin", "/data/map.json").front(), "/data/map.json");
  // An empty variable counts as unset and adds no empty path to the list.
  EXPECT_EQ(map_data_candidates("/opt/cv/bin", "").size(), 2u);
}

TEST(MapData, LoadNamesTheFileItCannotRead) {
  try {
    load_us_map("/nonexistent/us-map.cvmap");
    FAIL() << "no error";
  } catch (const MapDataError& e) {
    // The path has to be in the message, since the exception is what tells a user which file was
    // missing.
    EXPECT_NE(std::string(e.what()).find("/nonexistent/us-map.cvmap"), std::string::npos);
  }
}

// ------------------------------------------------------------ the real data

TEST(UsMapData, HasEveryCountyAndStateOnce) {
  const UsMap& m = real_map();
  EXPECT_EQ(m.counties().size(), 3142u);
  EXPECT_EQ(m.states().size(), 51u);
  EXPECT_FALSE(m.nation().polygons.empty());
  // Strictly rising codes prove two things at once: the list is sorted and no code occurs twice.
  for (size_t i = 1; i < m.counties().size(); ++i)
    EXPECT_LT(m.counties()[i - 1].code, m.counties()[i].code);
  for (const MapOutline& c : m.counties()) {
    ASSERT_EQ(c.code.size(), 5u) << c.code;
    // Ties the two lists together: the state code taken from each county must name a state that
    // the map has.
    EXPECT_NE(m.state(UsMap::state_code_of(c.code)), nullptr) << c.code;
  }
}

// Compares the map read from the source JSON with the one read from the built pack. Rings are
// compared with ==, so a coordinate that changed in packing shows up. The assertions stop at the
// first difference instead of reporting thousands.
TEST(UsMapData, TheCompactFormHoldsWhatTheTopoJsonHolds) {
  const UsMap json = load_us_map(source_map_json());
  const UsMap& pack = real_map();
  ASSERT_EQ(json.counties().size(), pack.counties().size());
  for (size_t i = 0; i < json.counties().size(); ++i) {
    ASSERT_EQ(json.counties()[i].code, pack.counties()[i].code);
    ASSERT_EQ(json.counties()[i].polygons.size(), pack.counties()[i].polygons.size());
    for (size_t p = 0; p < json.counties()[i].polygons.size(); ++p)
      ASSERT_EQ(json.counties()[i].polygons[p].rings, pack.counties()[i].polygons[p].rings)
          << json.counties()[i].code;
  }
  EXPECT_EQ(json.county_lines(), pack.county_lines());
  EXPECT_EQ(json.nation_lines(), pack.nation_lines());
}

TEST(UsMapData, LosAngelesHasItsBoxItsIslandsAndItsState) {
  const UsMap& m = real_map();
  const MapOutline* la = m.county("06037");
  ASSERT_NE(la, nullptr);
  EXPECT_EQ(la->name, "Los Angeles");
  // The figures are map units, not degrees, and top is smaller than bottom because y grows
  // downwards.
  EXPECT_NEAR(la->box.left, 74.06, 0.01);
  EXPECT_NEAR(la->box.right, 101.26, 0.01);
  EXPECT_NEAR(la->box.top, 343.43, 0.01);
  EXPECT_NEAR(la->box.bottom, 390.13, 0.01);
  EXPECT_EQ(la->polygons.size(), 3u);  // the mainland, Santa Catalina, San Clemente
  EXPECT_EQ(UsMap::state_code_of(la->code), "06");
  EXPECT_EQ(m.state("06")->name, "California");
  EXPECT_EQ(m.counties_of("06").size(), 58u);
  // Goes the whole way round: a point taken from the outline is looked up by position and must
  // lead back to the same county.
  EXPECT_EQ(m.counties()[size_t(m.county_at(interior_point(*la)))].code, "06037");
}

TEST(UsMapData, AlbemarleHasCharlottesvilleAsAHole) {
  const UsMap& m = real_map();
  const MapOutline* albemarle = m.county("51003");
  const MapOutline* charlottesville = m.county("51540");
  ASSERT_NE(albemarle, nullptr);
  ASSERT_NE(charlottesville, nullptr);
  ASSERT_EQ(albemarle->polygons.size(), 1u);
  // One outer ring and one hole, the hole being the city.
  EXPECT_EQ(albemarle->polygons[0].rings.size(), 2u);
  const MapPoint in_city = interior_point(*charlottesville);
  // The point lies within the county's box but not within its outline, so a lookup that stopped at
  // the box would name the wrong county.
  EXPECT_TRUE(albemarle->box.contains(in_city));
  EXPECT_FALSE(albemarle->contains(in_city));
  EXPECT_EQ(m.counties()[size_t(m.county_at(in_city))].code, "51540");
  EXPECT_EQ(m.counties()[size_t(m.county_at(interior_point(*albemarle)))].code, "51003");
  // The state covers the city as well, although the surrounding county does not.
  EXPECT_EQ(m.states()[size_t(m.state_at(in_city))].code, "51");
}

// Takes counties that lie on separate polygons of their state and looks each up by position. A
// state lookup that tried only the first polygon would find some of them and miss the others.
TEST(UsMapData, HawaiiAndMichiganAreMadeOfSeveralPolygons) {
  const UsMap& m = real_map();
  struct Case {
    const char* state;
    size_t polygons;
    std::vector<const char*> counties;  // on different polygons of the state
  };
  for (const Case& c : {Case{"15", 8, {"15001", "15003", "15007", "15009"}},
                        Case{"26", 11, {"26103", "26065", "26097"}}}) {
    // Adds the state's code to failure messages, since both states run through the same lines.
    SCOPED_TRACE(c.state);
    const MapOutline* s = m.state(c.state);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->polygons.size(), c.polygons);
    for (const char* county : c.counties) {
      const MapPoint p = interior_point(*m.county(county));
      EXPECT_EQ(m.states()[size_t(m.state_at(p))].code, c.state) << county;
    }
  }
  // Between Michigan's peninsulas lies the water of the Straits.
  const MapOutline* michigan = m.state("26");
  const MapPoint upper = interior_point(*m.county("26097"));  // Mackinac, north of the Straits
  const MapPoint lower = interior_point(*m.county("26047"));  // Emmet, south of them
  bool water_between = false;
  // Samples 19 points on the straight line between the two counties, at 0.05 to 0.95 of the way,
  // and stops at the first outside the state. Both ends are inside, so such a point shows that the
  // peninsulas were not joined into one shape.
  for (int k = 1; k < 20 && !water_between; ++k) {
    const float t = float(k) / 20;
    water_between =
        !michigan->contains({upper.x + (lower.x - upper.x) * t, upper.y + (lower.y - upper.y) * t});
  }
  EXPECT_TRUE(water_between);
}

}  // namespace
}  // namespace cv::test
