// The query texts of the Region and Sources dialogs against the demo reports
// database. The expected rows come from the demo's source tables (the CSV
// files), matched by a separate reading of the pattern rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "../../demo/reports/demo_csv.h"
#include "base/text.h"
#include "platform/reports_db.h"
#include "state/lookup_queries.h"
#include "state/region_rules.h"

#if defined(DEMO_REPORTS_DB) && defined(DEMO_EQUIPMENT_CSV) && defined(DEMO_COUNTIES_CSV)

namespace cv {
namespace {

using Row = demo::CsvRecord;

// The rows of the equipment table, ordered by code as the keyed table is.
const std::vector<Row>& equipment() {
  // Read and sorted once, on the first call, then shared by the tests. Records compare field by
  // field from the code on, so the order is that of the codes. The order matters because the tests
  // compare whole vectors with what a query returns.
  static const std::vector<Row> rows = [] {
    auto r = demo::read_csv(DEMO_EQUIPMENT_CSV, 4);
    std::sort(r.begin(), r.end());
    return r;
  }();
  return rows;
}

// A Jet pattern as a regular expression: "#" a digit, "[!..]" a negated
// class, "[..]" a class, digits themselves (the SCC patterns use no more).
std::regex pattern_regex(const std::string& jet) {
  std::string re;
  for (size_t i = 0; i < jet.size(); ++i) {
    if (jet[i] == '#') {
      re += "[0-9]";
    } else if (jet[i] == '[') {
      // A class must have its closing bracket. "[!8]" has the body "!8", which becomes "^8" and is
      // written as "[^8]"; setting i to the bracket lets the loop go on just behind it.
      const size_t close = jet.find(']', i);
      std::string body = jet.substr(i + 1, close - i - 1);
      if (!body.empty() && body[0] == '!') body[0] = '^';
      re += "[" + body + "]";
      i = close;
    } else if (jet[i] == '*') {
      re += ".*";
    } else {
      re += jet[i];
    }
  }
  // "##[!8]##00000" gives "[0-9][0-9][^8][0-9][0-9]00000", ten characters like the codes.
  return std::regex(re);
}

// The expected side of the Sources tests, worked out without the database. A row enters once
// however many patterns it fits, as with conditions joined by OR, and the rows keep the order of
// equipment(). regex_match wants the whole code to fit, as Like does, not just a part of it.
std::vector<Row> rows_matching(const std::vector<std::string>& patterns) {
  std::vector<std::regex> res;
  for (const auto& p : patterns) res.push_back(pattern_regex(p));
  std::vector<Row> out;
  for (const Row& r : equipment())
    if (std::any_of(res.begin(), res.end(),
                    [&](const std::regex& re) { return std::regex_match(r[0], re); }))
      out.push_back(r);
  return out;
}

// Runs a query and copies the named fields of its rows, in the order of the names, so that a
// result can be compared with records built from the CSV files.
std::vector<Row> run(ReportsDb& db, const std::string& sql, const std::vector<std::string>& fields,
                     const std::vector<std::string>& params = {}) {
  std::vector<Row> out;
  auto rs = db.query(sql, params);
  // Queries that find nothing come through here too, so move_first has to accept an empty result
  // and leave eof true.
  for (rs->move_first(); !rs->eof(); rs->move_next()) {
    Row r;
    for (const auto& f : fields) r.push_back(rs->field(f));
    out.push_back(r);
  }
  // Every query run here thus also checks that the engine's own count agrees with the rows walked.
  EXPECT_EQ(rs->record_count(), static_cast<long>(out.size()));
  return out;
}

// In the order of the CSV columns: a row from run equals a CSV record only if these stay in step,
// and the marine conditions below read the engine type as r[3].
const std::vector<std::string> equipment_fields = {"SCC", "EQUIP", "CLASSIFICATION", "Engine Type"};

// The Sources dialog's search patterns for a segment (0 to 11, or 13 for
// the hidden button) and a fuel (0 to 2, or 3 for the hidden button), as
// the dialog builds them: "All Segments" adds the railway and marine totals.
const char* seg_codes[] = {"00000", "01000", "02000", "03000", "04000", "05000", "06000",
                           "07000", "08000", "09000", "10000", "22850", "22820", ""};

std::vector<std::string> patterns_for(int seg, int fuel, int index) {
  std::string seg_code = seg_codes[seg];
  if (seg != 0) return {selection_pattern(index, seg, fuel, seg_code)};
  // The numbers 11 and 12 passed below are the places of "22850" and "22820" in seg_codes. For
  // fuel 0 and index 0 the three results are "##[!8]##00000", "2285000000" and "2282000000".
  const std::string s1 = selection_pattern(index, 0, fuel, seg_code);
  seg_code = "22850";
  const std::string s2 = selection_pattern(index, 11, fuel, seg_code);
  seg_code = "22820";
  const std::string s3 = selection_pattern(index, 12, fuel, seg_code);
  return {s1, s2, s3};
}

class DemoDb : public ::testing::Test {
 protected:
  // Each test gets a fixture of its own and so opens the database anew; a failed open throws and
  // fails that test before its body runs.
  void SetUp() override { db_->open(DEMO_REPORTS_DB); }
  void TearDown() override { db_->close(); }
  std::unique_ptr<ReportsDb> db_ = make_reports_db();
};

// --- Sources dialog: segment x fuel x button

struct SourceCase {
  // index is the button: 0 adds a segment, 1 adds equipment.
  int seg, fuel, index;
};

std::ostream& operator<<(std::ostream& os, const SourceCase& c) {
  return os << "segment " << c.seg << " fuel " << c.fuel << (c.index ? " equipment" : " segment");
}

// DemoDb already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class SourcesQuery : public DemoDb, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourcesQuery, FindsEveryRowThePatternsMatchAndNoOther) {
  const SourceCase& c = GetParam();
  const auto patterns = patterns_for(c.seg, c.fuel, c.index);
  const auto expected = rows_matching(patterns);
  // Without this stop, a pattern that fits no row would pass by comparing two empty lists.
  ASSERT_FALSE(expected.empty()) << "the demo table has no row for " << c;
  EXPECT_EQ(run(*db_, equipment_query(patterns), equipment_fields), expected);
}

// 12 segments, 3 fuels and 2 buttons make 72 cases. Number 12, marine, is left out because its
// queries have another form and a suite of their own below.
std::vector<SourceCase> all_source_cases() {
  std::vector<SourceCase> cases;
  for (int seg = 0; seg <= 11; ++seg)
    for (int fuel = 0; fuel <= 2; ++fuel)
      for (int index = 0; index <= 1; ++index) cases.push_back({seg, fuel, index});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EverySegmentAndFuel, SourcesQuery,
                         ::testing::ValuesIn(all_source_cases()));

// A segment or fuel chosen through a hidden button gives an empty pattern:
// the query runs and finds nothing.
TEST_F(DemoDb, HiddenButtonsFindNothing) {
  // First the hidden fuel with several segments, among them 0, where all three joined patterns
  // must find nothing; then the hidden segment with each real fuel.
  for (int index = 0; index <= 1; ++index) {
    for (int seg : {0, 2, 11, 13})
      EXPECT_TRUE(run(*db_, equipment_query(patterns_for(seg, 3, index)), equipment_fields).empty())
          << seg;
    for (int fuel = 0; fuel <= 2; ++fuel)
      EXPECT_TRUE(
          run(*db_, equipment_query(patterns_for(13, fuel, index)), equipment_fields).empty())
          << fuel;
  }
}

std::vector<std::string> sccs(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const Row& r : rows) out.push_back(r[0]);
  return out;
}

TEST_F(DemoDb, ThreePatternAllSegmentsQueryGivesTheTotals) {
  const std::string q =
      "SELECT DISTINCTROW SCC,EQUIP,CLASSIFICATION,[Engine Type] from [EQUIPMENT TYPES] WHERE "
      "SCC LIKE \"##[!8]##00000\" OR SCC LIKE \"2285000000\" OR SCC LIKE \"2282000000\";";
  EXPECT_EQ(equipment_query(patterns_for(0, 0, 0)), q);
  // The first five codes fit "##[!8]##00000". The last two have an 8 as third digit, which that
  // pattern shuts out, so they come from the two exact patterns. 2282000000 stands before
  // 2285000000 although its pattern is last: rows come by code, not by pattern.
  EXPECT_EQ(sccs(run(*db_, q, equipment_fields)),
            (std::vector<std::string>{"2260000000", "2265000000", "2267000000", "2268000000",
                                      "2270000000", "2282000000", "2285000000"}));
}

TEST_F(DemoDb, ConstructionDieselSegmentAndRailwaySi) {
  using Patterns = std::vector<std::string>;
  EXPECT_EQ(patterns_for(2, 1, 0), Patterns{"##7##02000"});
  EXPECT_EQ(patterns_for(2, 1, 1), Patterns{"##7##02###"});
  EXPECT_EQ(sccs(run(*db_, equipment_query({"##7##02000"}), equipment_fields)),
            std::vector<std::string>{"2270002000"});
  // For railway both buttons give the same pattern, unlike construction above, where the equipment
  // button widens "02000" to "02###".
  for (int index = 0; index <= 1; ++index)
    EXPECT_EQ(patterns_for(11, 2, index), Patterns{"228500[3-8]015"});
  const auto rail_si = sccs(run(*db_, equipment_query({"228500[3-8]015"}), equipment_fields));
  EXPECT_EQ(rail_si, (std::vector<std::string>{"2285004015", "2285006015"}));
}

// --- Sources dialog: the marine queries

const std::string marine_head =
    "Select DISTINCTROW [Equipment Types].SCC,[Equipment Types].EQUIP,"
    "[Equipment Types].CLASSIFICATION,[Equipment Types].[Engine Type] FROM [Equipment Types] "
    "WHERE ((";
// All marine codes but the two totals, which the cases T0 and T1 fetch by themselves. The Ld and
// Lnd conditions are built by adding to this text.
const std::string marine_l =
    "[Equipment Types].SCC Like \"2282######\" And [Equipment Types].SCC <> \"2282000000\" And "
    "[Equipment Types].SCC <> \"2282020000\"";

// condition goes between marine_head, which opens two brackets, and the "));" that closes them.
// expected is a plain function pointer, so the lambdas given for it can capture nothing. buttons
// lists each choice that must produce this same text.
struct MarineCase {
  const char* name;
  std::string condition;
  bool (*expected)(const Row&);
  std::vector<std::pair<int, int>> buttons;  // (fuel, Add Segment 0 / Add Equipment 1)
};

std::ostream& operator<<(std::ostream& os, const MarineCase& c) {
  return os << c.name;
}

// The condition marine_l in C++. Testing only the first four digits equals "2282######" as long as
// the codes in the table are ten digits long.
bool marine_equipment(const Row& r) {
  return starts_with(r[0], "2282") && r[0] != "2282000000" && r[0] != "2282020000";
}

class MarineQuery : public DemoDb, public ::testing::WithParamInterface<MarineCase> {};

TEST_P(MarineQuery, IsTheTextOfItsButtonsAndFindsTheMarineRows) {
  const std::string q = marine_head + GetParam().condition + "));";
  // Several buttons may share one text, so the text is checked for each of them and the query is
  // run once, after the loop.
  for (const auto& [fuel, index] : GetParam().buttons)
    EXPECT_EQ(marine_query(fuel, index), q) << "fuel " << fuel << " button " << index;
  std::vector<Row> expected;
  for (const Row& r : equipment())
    if (GetParam().expected(r)) expected.push_back(r);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(run(*db_, q, equipment_fields), expected);
}

INSTANTIATE_TEST_SUITE_P(
    T0T1L, MarineQuery,
    ::testing::Values(MarineCase{"T0",
                                 "[Equipment Types].SCC=\"2282000000\"",
                                 [](const Row& r) { return r[0] == "2282000000"; },
                                 {{0, 0}}},
                      MarineCase{"T1",
                                 "[Equipment Types].SCC=\"2282020000\"",
                                 [](const Row& r) { return r[0] == "2282020000"; },
                                 {{1, 0}}},
                      MarineCase{"L", marine_l, marine_equipment, {{0, 1}}},
                      MarineCase{"Ld",
                                 marine_l + " And [Equipment Types].[Engine Type] = \"Diesel\"",
                                 [](const Row& r) {
                                   return marine_equipment(r) && iequals(r[3], "Diesel");
                                 },
                                 {{1, 1}}},
                      MarineCase{"Lnd",
                                 marine_l + " And [Equipment Types].[Engine Type] <> \"Diesel\"",
                                 [](const Row& r) {
                                   // In SQL a comparison with Null is not true, even with <>. A
                                   // row without an engine type is therefore in neither Ld nor
                                   // Lnd, and the empty CSV field has to be left out here by hand.
                                   return marine_equipment(r) && !r[3].empty() &&
                                          !iequals(r[3], "Diesel");
                                 },
                                 {{2, 0}, {2, 1}}}));

// The hidden fuel differs here from the equipment query, which runs and finds nothing: the marine
// query must throw a DbError with a number and a text.
TEST_F(DemoDb, TheEmptyMarineQueryIsAFailure) {
  for (int index = 0; index <= 1; ++index) {
    ASSERT_EQ(marine_query(3, index), "");
    try {
      db_->query(marine_query(3, index));
      ADD_FAILURE() << "the empty text ran";
    } catch (const DbError& e) {
      EXPECT_NE(e.number(), 0);
      EXPECT_FALSE(e.text().empty());
    }
  }
  // A failed query must not close the connection.
  EXPECT_TRUE(db_->is_open());
}

TEST_F(DemoDb, EquipmentCodeLookup) {
  // Exactly one row must come back for each code, so this also shows that no code is in the table
  // twice.
  for (const Row& r : equipment())
    EXPECT_EQ(run(*db_, scc_lookup_sql, equipment_fields, {r[0]}), std::vector<Row>{r}) << r[0];
  EXPECT_TRUE(run(*db_, scc_lookup_sql, equipment_fields, {"2299999999"}).empty());
}

// --- Region dialog: the county list of each state, and the code lookups

const std::vector<Row>& counties_csv() {
  // Unlike equipment(), this is not sorted: the county lists are compared in the order of the
  // file, so the file must keep the order in which the query returns them.
  static const std::vector<Row> rows = demo::read_csv(DEMO_COUNTIES_CSV, 4);
  return rows;
}

TEST(DemoQueryTexts, TheCountyListQueryIsTheRegionDialogsText) {
  EXPECT_EQ(county_query("48000"),
            "SELECT DISTINCTROW Counties.COUNTY, Counties.FIPS FROM Counties WHERE((Counties.FIPS "
            "like \"48###\") AND (Counties.COUNTY not like \"The State*\"));");
}

TEST_F(DemoDb, CountyListOfEachStateIsItsCountiesWithoutTheStateRow) {
  for (const StateRow& s : state_rows) {
    std::vector<Row> expected;
    // The table's code is the state's and the county's parts joined, such as "48" and "201" for
    // 48201. The CSV file has no state rows, so one that slipped through the query's "The State*"
    // condition would show up as a surplus row.
    for (const Row& r : counties_csv())
      if (r[1] == s.code) expected.push_back({r[3], r[1] + r[2]});
    ASSERT_FALSE(expected.empty()) << s.statename;
    EXPECT_EQ(run(*db_, county_query(std::string(s.code) + "000"), {"COUNTY", "FIPS"}), expected)
        << s.statename;
  }
}

TEST_F(DemoDb, TexasHas254Counties) {
  // The count is read without walking the rows, so it must be complete as soon as the query
  // returns. The state's own row, 48000, would make it 255.
  EXPECT_EQ(db_->query(county_query("48000"))->record_count(), 254);
}

TEST_F(DemoDb, CountyCodeLookupFindsCountiesAndStateRows) {
  EXPECT_EQ(run(*db_, county_lookup_sql, {"COUNTY"}, {"48201"}),
            std::vector<Row>{{"Harris County"}});
  // The field is asked for as "county" here and as "COUNTY" elsewhere: field names must be found
  // whatever their case.
  for (const StateRow& s : state_rows)
    EXPECT_EQ(run(*db_, county_lookup_sql, {"county"}, {std::string(s.code) + "000"}),
              std::vector<Row>{{std::string("The State of ") + s.statename}});
  EXPECT_TRUE(run(*db_, county_lookup_sql, {"COUNTY"}, {"99000"}).empty());
}

TEST_F(DemoDb, CountiesHoldsEveryCountyAndOneRowPerState) {
  // The CSV file lists counties only, so the table must hold its rows plus one for each entry of
  // state_rows. The count is read as text through its alias n.
  EXPECT_EQ(run(*db_, "SELECT COUNT(*) AS n FROM Counties", {"n"}),
            std::vector<Row>{{std::to_string(counties_csv().size() + std::size(state_rows))}});
}

}  // namespace
}  // namespace cv

#endif
