// What a region map fills for each level, and the line about the entries
// that have no outline.
#include "state/region_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "state/us_map_topology.h"
#include "support/map_points.h"

namespace cv::test {
namespace {

// The map is loaded on the first call and kept for the whole run, so the many parameter cases
// share one load. The reference stays valid for as long as the tests run.
const UsMap& real_map() {
  static const UsMap m = load_us_map(built_map_pack());
  return m;
}

// Turns indices into the map's state list into the two-digit codes, keeping their order, so an
// expectation can be written as "06" and does not depend on where a state sits in the map.
std::vector<std::string> state_codes(const std::vector<int>& states) {
  std::vector<std::string> codes;
  for (int s : states) codes.push_back(real_map().states()[size_t(s)].code);
  return codes;
}

// The same for county indices, which give five-digit codes such as "06037". The first two digits
// are the state.
std::vector<std::string> county_codes(const std::vector<int>& counties) {
  std::vector<std::string> codes;
  for (int c : counties) codes.push_back(real_map().counties()[size_t(c)].code);
  return codes;
}

// The fields are code, county, state name, abbreviation and whether the entry is a whole state. A
// whole state's code ends in 000.
const RegionEntry california{"06000", "*****", "California", "CA", true};
const RegionEntry nevada{"32000", "", "Nevada", "NV", true};
const RegionEntry los_angeles{"06037", "Los Angeles County", "California", "CA", false};
const RegionEntry orange{"06059", "Orange County", "California", "CA", false};
const RegionEntry clark{"32003", "Clark County", "Nevada", "NV", false};
// This one, bedford and wade_hampton have no outline on the map, so they can appear only in the
// note and never among the filled counties.
const RegionEntry shannon{"46113", "Shannon County", "South Dakota", "SD", false};
const RegionEntry bedford{"51515", "Bedford city", "Virginia", "VA", false};
// A state's own row as a county-level read leaves it: the code ends in 000 but the flag is false,
// so the paint has to recognise the state by its code.
const RegionEntry nevada_as_read{"32000", "The State of Nevada", "Nevada", "NV", false};
const RegionEntry wade_hampton{"02270", "Wade Hampton Census Area", "Alaska", "AK", false};

// One list of entries at one level with what must be painted. Levels are 0 for the fifty states, 1
// for state, 2 for county and 3 for the US total. The last three vectors hold codes, not indices.
struct LevelCase {
  const char* name;
  int level;
  std::vector<RegionEntry> entries;
  bool nation;
  // A state is outlined when a county of it is listed but the state itself is not filled: with
  // Nevada and Los Angeles County listed, 32 is filled and 06 outlined.
  std::vector<std::string> states, counties, outlined;
};

class RegionPaintTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(RegionPaintTest, FillsByLevel) {
  const LevelCase& c = GetParam();
  const RegionPaint p = region_paint(real_map(), c.level, region_list_of(c.entries));
  EXPECT_EQ(p.nation, c.nation);
  // At level 0 the result is the 51 entries of the map, the District included. Only their number
  // is checked, and the states field of that case stays empty and unused.
  if (c.level == 0)
    EXPECT_EQ(p.states.size(), 51u);
  else
    EXPECT_EQ(state_codes(p.states), c.states);
  // The comparison is order-sensitive. The paint lists come in map order, not in the order of the
  // entries: Nevada before California in the list still gives 06 before 32.
  EXPECT_EQ(county_codes(p.counties), c.counties);
  EXPECT_EQ(state_codes(p.outlined_states), c.outlined);
  // The entries in these cases have outlines, so nothing may be reported missing and the note must
  // be an empty string.
  EXPECT_TRUE(p.missing_counties.empty());
  EXPECT_EQ(region_paint_note(p), "");
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RegionPaintTest,
    ::testing::Values(
        LevelCase{"UsTotalFillsTheNationWhateverIsListed",
                  3,
                  {california, los_angeles},
                  true,
                  {},
                  {},
                  {}},
        LevelCase{"FiftyStatesFillsEveryState", 0, {}, false, {}, {}, {}},
        LevelCase{
            "StateFillsTheListedStates", 1, {nevada, california}, false, {"06", "32"}, {}, {}},
        LevelCase{"StateAlsoShowsACountyLeftInTheList",
                  1,
                  {california, clark},
                  false,
                  {"06"},
                  {"32003"},
                  {"32"}},
        LevelCase{"CountyFillsCountiesAndOutlinesTheirStates",
                  2,
                  {los_angeles, orange, clark},
                  false,
                  {},
                  {"06037", "06059", "32003"},
                  {"06", "32"}},
        LevelCase{"CountyFillsAWholeStateEntry",
                  2,
                  {nevada, los_angeles},
                  false,
                  {"32"},
                  {"06037"},
                  {"06"}},
        LevelCase{"CountyFillsAStateCodeReadAsACounty", 2, {nevada_as_read}, false, {"32"}, {}, {}},
        LevelCase{"AnEmptyListFillsNothing", 2, {}, false, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every county line is drawn once at most: outside the region, on its
// outline, between two listed counties, or not at all inside a filled
// state.
struct LineCase {
  const char* name;
  int level;
  std::vector<RegionEntry> entries;
  std::string a, b;  // two neighbouring counties
  // One of "plain", "edge", "inner" or "unseen", compared with the text kind_of returns. "unseen"
  // means the line is in none of the three lists.
  const char* kind;  // how the line between them is drawn
};

class RegionLinesTest : public ::testing::TestWithParam<LineCase> {};

// Names the list that holds a line. The lookup is a binary search, so it gives right answers only
// for sorted lists; the test checks the sorting before it calls this.
const char* kind_of(const RegionPaint& p, int line) {
  auto has = [line](const std::vector<int>& v) {
    return std::binary_search(v.begin(), v.end(), line);
  };
  // Each lookup adds 0 or 1, so a sum above 1 means the line is in more than one list and would be
  // drawn over itself.
  const int found = has(p.plain_lines) + has(p.edge_lines) + has(p.inner_lines);
  if (found > 1) return "twice";
  return has(p.plain_lines)   ? "plain"
         : has(p.edge_lines)  ? "edge"
         : has(p.inner_lines) ? "inner"
                              : "unseen";
}

// Checks the one line named by the case for its kind, then walks every county line of the map for
// duplicates, since a mistake may show up far from the two counties of the case.
TEST_P(RegionLinesTest, EachCountyLineIsDrawnOnceInItsKind) {
  const LineCase& c = GetParam();
  const UsMap& m = real_map();
  const RegionPaint p = region_paint(m, c.level, region_list_of(c.entries));
  for (const auto* v : {&p.plain_lines, &p.edge_lines, &p.inner_lines})
    EXPECT_TRUE(std::is_sorted(v->begin(), v->end()));
  const int a = m.county_index(c.a), b = m.county_index(c.b);
  // A line's two sides may be stored in either order, so both are tried. The start value of -1
  // survives if the counties share no line, and the assertion below then stops the test before a
  // bad index is used.
  int between = -1;
  const auto& sides = m.county_line_sides();
  for (size_t i = 0; i < sides.size(); ++i)
    if ((sides[i].first == a && sides[i].second == b) ||
        (sides[i].first == b && sides[i].second == a))
      between = int(i);
  ASSERT_GE(between, 0) << c.a << " and " << c.b << " are not neighbours";
  EXPECT_STREQ(kind_of(p, between), c.kind);
  // Counting the good lines and comparing once gives a single failure, not one for each of the
  // map's many lines.
  size_t none_twice = 0;
  for (size_t i = 0; i < sides.size(); ++i)
    none_twice += std::string(kind_of(p, int(i))) != "twice";
  EXPECT_EQ(none_twice, sides.size());
}

// The same two neighbours, Los Angeles and Orange, go through each kind as the listing changes:
// none listed is plain, one is an edge, both are inner. Once California or the nation is filled,
// the line disappears, even if one of the counties is listed as well.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RegionLinesTest,
    ::testing::Values(
        LineCase{"NothingListed", 2, {}, "06037", "06059", "plain"},
        LineCase{"OneSideListed", 2, {los_angeles}, "06037", "06059", "edge"},
        LineCase{"BothListed", 2, {los_angeles, orange}, "06037", "06059", "inner"},
        LineCase{"InsideAFilledState", 1, {california}, "06037", "06059", "unseen"},
        LineCase{"ACountyInAFilledState", 2, {california, los_angeles}, "06037", "06059", "unseen"},
        LineCase{"TheNation", 3, {}, "06037", "06059", "unseen"},
        LineCase{"OutsideTheListedStates", 1, {nevada}, "06037", "06059", "plain"}),
    [](const auto& info) { return std::string(info.param.name); });

// Los Angeles has an outline and is filled while Shannon is only named, so one unknown county does
// not hold back the others. The second list checks the plural wording and that names follow the
// order of the list.
TEST(RegionPaintNote, NamesTheCountiesWithoutAnOutline) {
  RegionPaint p = region_paint(real_map(), 2, region_list_of({los_angeles, shannon}));
  EXPECT_EQ(county_codes(p.counties), std::vector<std::string>{"06037"});
  EXPECT_EQ(region_paint_note(p), "1 selected county is not on the map: Shannon County SD (46113)");

  p = region_paint(real_map(), 2, region_list_of({shannon, bedford, wade_hampton}));
  EXPECT_EQ(region_paint_note(p),
            "3 selected counties are not on the map: Shannon County SD (46113), Bedford city VA "
            "(51515), Wade Hampton Census Area AK (02270)");
}

// Seven counties and one state without an outline: the note puts the state first although it was
// added last, names counties 72001 to 72005 and counts the other two, 7 - 5 = 2.
TEST(RegionPaintNote, NamesFiveAndCountsTheRest) {
  RegionList list;
  for (int i = 1; i <= 7; ++i) {
    std::string code = "7200" + std::to_string(i);
    list.add(std::make_shared<RegionCls>(RegionCls{code, "Place", "Puerto Rico", "PR", false}),
             code);
  }
  list.add(std::make_shared<RegionCls>(RegionCls{"72000", "*****", "Puerto Rico", "PR", true}),
           "72000");
  const RegionPaint p = region_paint(real_map(), 2, list);
  EXPECT_EQ(region_paint_note(p),
            "1 selected state is not on the map: Puerto Rico (72000); 7 selected counties are not "
            "on the map: Place PR (72001), Place PR (72002), Place PR (72003), Place PR (72004), "
            "Place PR (72005) and 2 more");
}

}  // namespace
}  // namespace cv::test
