// The query texts of the Region and Sources dialogs against the demo reports
// database. The expected rows come from the demo's source tables (the CSV
// files), matched by a separate reading of the pattern rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/reports_db.h"
#include "state/lookup_queries.h"
#include "state/text.h"

#if defined(DEMO_REPORTS_DB) && defined(DEMO_EQUIPMENT_CSV) && defined(DEMO_COUNTIES_CSV)

namespace cv {
namespace {

using Row = std::vector<std::string>;

std::vector<Row> read_csv(const char* path) {
  std::ifstream in(path);
  std::vector<Row> rows;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    Row r;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, ',');) r.push_back(f);
    rows.push_back(r);
  }
  return rows;
}

// The rows of the equipment table, ordered by code as the keyed table is.
const std::vector<Row>& equipment() {
  static const std::vector<Row> rows = [] {
    auto r = read_csv(DEMO_EQUIPMENT_CSV);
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
  return std::regex(re);
}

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

std::vector<Row> run(ReportsDb& db, const std::string& sql, const std::vector<std::string>& fields,
                     const std::vector<std::string>& params = {}) {
  std::vector<Row> out;
  auto rs = db.query(sql, params);
  for (rs->move_first(); !rs->eof(); rs->move_next()) {
    Row r;
    for (const auto& f : fields) r.push_back(rs->field(f));
    out.push_back(r);
  }
  EXPECT_EQ(rs->record_count(), static_cast<long>(out.size()));
  return out;
}

const std::vector<std::string> equipment_fields = {"SCC", "EQUIP", "CLASSIFICATION", "Engine Type"};

// The Sources dialog's search patterns: segment codes, equipstr, selection.
const char* seg_codes[] = {"00000", "01000", "02000", "03000", "04000", "05000",
                           "06000", "07000", "08000", "09000", "10000", "22850"};

std::string equipstr(std::string s) {
  for (size_t i = s.size(); i > 0 && s[i - 1] == '0'; --i) s[i - 1] = '#';
  return s;
}

std::string selection(int index, int lseg, std::string& seg_code, int fuel) {
  if (lseg <= 10) {
    if (index == 1) seg_code = equipstr(seg_code);
    const char* fuel_part[] = {"##[!8]##", "##7##", "##[!7-8]##"};
    return fuel_part[fuel] + seg_code;
  }
  if (fuel == 0) return seg_code + (index == 1 ? "#####" : "00000");
  if (lseg == 11) return seg_code + (fuel == 1 ? "02015" : "0[3-8]015");
  return seg_code + (fuel == 1 ? "20000" : "[0-1][0-5]0##");
}

std::vector<std::string> patterns_for(int seg, int fuel, int index) {
  std::string seg_code = seg_codes[seg];
  if (seg != 0) return {selection(index, seg, seg_code, fuel)};
  const std::string s1 = selection(index, 0, seg_code, fuel);
  seg_code = "22850";
  const std::string s2 = selection(index, 11, seg_code, fuel);
  seg_code = "22820";
  const std::string s3 = selection(index, 12, seg_code, fuel);
  return {s1, s2, s3};
}

std::string equipment_query(const std::vector<std::string>& patterns) {
  std::string q =
      "SELECT DISTINCTROW SCC,EQUIP,CLASSIFICATION,[Engine Type] from [EQUIPMENT TYPES] WHERE ";
  for (size_t i = 0; i < patterns.size(); ++i)
    q += (i ? " OR SCC LIKE \"" : "SCC LIKE \"") + patterns[i] + "\"";
  return q + ";";
}

class DemoDb : public ::testing::Test {
 protected:
  void SetUp() override { db_->open(DEMO_REPORTS_DB); }
  void TearDown() override { db_->close(); }
  std::unique_ptr<ReportsDb> db_ = make_reports_db();
};

// --- Sources dialog: segment x fuel x button

struct SourceCase {
  int seg, fuel, index;
};

std::ostream& operator<<(std::ostream& os, const SourceCase& c) {
  return os << "segment " << c.seg << " fuel " << c.fuel << (c.index ? " equipment" : " segment");
}

class SourcesQuery : public DemoDb, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourcesQuery, FindsEveryRowThePatternsMatchAndNoOther) {
  const SourceCase& c = GetParam();
  const auto patterns = patterns_for(c.seg, c.fuel, c.index);
  const auto expected = rows_matching(patterns);
  ASSERT_FALSE(expected.empty()) << "the demo table has no row for " << c;
  EXPECT_EQ(run(*db_, equipment_query(patterns), equipment_fields), expected);
}

std::vector<SourceCase> all_source_cases() {
  std::vector<SourceCase> cases;
  for (int seg = 0; seg <= 11; ++seg)
    for (int fuel = 0; fuel <= 2; ++fuel)
      for (int index = 0; index <= 1; ++index) cases.push_back({seg, fuel, index});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EverySegmentAndFuel, SourcesQuery,
                         ::testing::ValuesIn(all_source_cases()));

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
  EXPECT_EQ(sccs(run(*db_, q, equipment_fields)),
            (std::vector<std::string>{"2260000000", "2265000000", "2267000000", "2268000000",
                                      "2270000000", "2282000000", "2285000000"}));
}

TEST_F(DemoDb, ConstructionDieselSegmentAndRailwaySi) {
  EXPECT_EQ(sccs(run(*db_, equipment_query({"##7##02000"}), equipment_fields)),
            std::vector<std::string>{"2270002000"});
  const auto rail_si = sccs(run(*db_, equipment_query({"228500[3-8]015"}), equipment_fields));
  EXPECT_EQ(rail_si, (std::vector<std::string>{"2285004015", "2285006015"}));
}

// --- Sources dialog: the marine queries

const std::string marine_head =
    "Select DISTINCTROW [Equipment Types].SCC,[Equipment Types].EQUIP,"
    "[Equipment Types].CLASSIFICATION,[Equipment Types].[Engine Type] FROM [Equipment Types] "
    "WHERE ((";
const std::string marine_l =
    "[Equipment Types].SCC Like \"2282######\" And [Equipment Types].SCC <> \"2282000000\" And "
    "[Equipment Types].SCC <> \"2282020000\"";

struct MarineCase {
  const char* name;
  std::string condition;
  bool (*expected)(const Row&);
};

std::ostream& operator<<(std::ostream& os, const MarineCase& c) {
  return os << c.name;
}

bool marine_equipment(const Row& r) {
  return starts_with(r[0], "2282") && r[0] != "2282000000" && r[0] != "2282020000";
}

class MarineQuery : public DemoDb, public ::testing::WithParamInterface<MarineCase> {};

TEST_P(MarineQuery, FindsTheMarineRows) {
  std::vector<Row> expected;
  for (const Row& r : equipment())
    if (GetParam().expected(r)) expected.push_back(r);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(run(*db_, marine_head + GetParam().condition + "));", equipment_fields), expected);
}

INSTANTIATE_TEST_SUITE_P(
    T0T1L, MarineQuery,
    ::testing::Values(
        MarineCase{"T0", "[Equipment Types].SCC=\"2282000000\"",
                   [](const Row& r) { return r[0] == "2282000000"; }},
        MarineCase{"T1", "[Equipment Types].SCC=\"2282020000\"",
                   [](const Row& r) { return r[0] == "2282020000"; }},
        MarineCase{"L", marine_l, marine_equipment},
        MarineCase{"Ld", marine_l + " And [Equipment Types].[Engine Type] = \"Diesel\"",
                   [](const Row& r) { return marine_equipment(r) && iequals(r[3], "Diesel"); }},
        MarineCase{"Lnd", marine_l + " And [Equipment Types].[Engine Type] <> \"Diesel\"",
                   [](const Row& r) {
                     return marine_equipment(r) && !r[3].empty() && !iequals(r[3], "Diesel");
                   }}));

TEST_F(DemoDb, TheEmptyMarineQueryIsAFailure) {
  EXPECT_THROW(db_->query(""), DbError);
  EXPECT_TRUE(db_->is_open());
}

TEST_F(DemoDb, EquipmentCodeLookup) {
  for (const Row& r : equipment())
    EXPECT_EQ(run(*db_, scc_lookup_sql, equipment_fields, {r[0]}), std::vector<Row>{r}) << r[0];
  EXPECT_TRUE(run(*db_, scc_lookup_sql, equipment_fields, {"2299999999"}).empty());
}

// --- Region dialog: the county list of each state, and the code lookups

struct StateName {
  const char* code;
  const char* name;
};

const StateName states[] = {
    {"01", "Alabama"},        {"02", "Alaska"},        {"04", "Arizona"},
    {"05", "Arkansas"},       {"06", "California"},    {"08", "Colorado"},
    {"09", "Connecticut"},    {"10", "Delaware"},      {"12", "Florida"},
    {"13", "Georgia"},        {"15", "Hawaii"},        {"16", "Idaho"},
    {"17", "Illinois"},       {"18", "Indiana"},       {"19", "Iowa"},
    {"20", "Kansas"},         {"21", "Kentucky"},      {"22", "Louisiana"},
    {"23", "Maine"},          {"24", "Maryland"},      {"25", "Massachusetts"},
    {"26", "Michigan"},       {"27", "Minnesota"},     {"28", "Mississippi"},
    {"29", "Missouri"},       {"30", "Montana"},       {"31", "Nebraska"},
    {"32", "Nevada"},         {"33", "New Hampshire"}, {"34", "New Jersey"},
    {"35", "New Mexico"},     {"36", "New York"},      {"37", "North Carolina"},
    {"38", "North Dakota"},   {"39", "Ohio"},          {"40", "Oklahoma"},
    {"41", "Oregon"},         {"42", "Pennsylvania"},  {"44", "Rhode Island"},
    {"45", "South Carolina"}, {"46", "South Dakota"},  {"47", "Tennessee"},
    {"48", "Texas"},          {"49", "Utah"},          {"50", "Vermont"},
    {"51", "Virginia"},       {"53", "Washington"},    {"11", "Washington DC"},
    {"54", "West Virginia"},  {"55", "Wisconsin"},     {"56", "Wyoming"},
};

std::string county_list_query(const std::string& state_code) {
  return "SELECT DISTINCTROW Counties.COUNTY, Counties.FIPS FROM Counties"
         " WHERE((Counties.FIPS like \"" +
         state_code.substr(0, 2) + "###\") AND (Counties.COUNTY not like \"The State*\"));";
}

TEST_F(DemoDb, CountyListOfEachStateIsItsCountiesWithoutTheStateRow) {
  const auto csv = read_csv(DEMO_COUNTIES_CSV);
  for (const StateName& s : states) {
    std::vector<Row> expected;
    for (const Row& r : csv)
      if (r[1] == s.code) expected.push_back({r[3], r[1] + r[2]});
    ASSERT_FALSE(expected.empty()) << s.name;
    EXPECT_EQ(run(*db_, county_list_query(std::string(s.code) + "000"), {"COUNTY", "FIPS"}),
              expected)
        << s.name;
  }
}

TEST_F(DemoDb, TexasHas254Counties) {
  EXPECT_EQ(db_->query(county_list_query("48000"))->record_count(), 254);
}

TEST_F(DemoDb, CountyCodeLookupFindsCountiesAndStateRows) {
  EXPECT_EQ(run(*db_, county_lookup_sql, {"COUNTY"}, {"48201"}),
            std::vector<Row>{{"Harris County"}});
  for (const StateName& s : states)
    EXPECT_EQ(run(*db_, county_lookup_sql, {"county"}, {std::string(s.code) + "000"}),
              std::vector<Row>{{std::string("The State of ") + s.name}});
  EXPECT_TRUE(run(*db_, county_lookup_sql, {"COUNTY"}, {"99000"}).empty());
}

TEST_F(DemoDb, CountiesHoldsEveryCountyAndOneRowPerState) {
  const auto csv = read_csv(DEMO_COUNTIES_CSV);
  EXPECT_EQ(run(*db_, "SELECT COUNT(*) AS n FROM Counties", {"n"}),
            std::vector<Row>{{std::to_string(csv.size() + std::size(states))}});
}

}  // namespace
}  // namespace cv

#endif
