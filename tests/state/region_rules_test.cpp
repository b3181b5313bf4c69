/*
 * Checks how region codes read from an option file are turned into full entries, first against a
 * fake database with scripted answers and then against real SQLite files. validate_region opens
 * the reports database, fills or removes each entry by the region level, refreshes the working
 * list and closes the database again. The state table has to be loaded and the level set before it
 * is called. A fault while checking codes is reported and leaves the remaining entries as they
 * were, but a failure to open or close the database ends the process through ProcessEnded.
 */
#include "state/region_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "state/lookup_queries.h"
#include "state/reports_connection.h"
#include "state/scenario.h"
#include "support/fake_reports_db.h"
#include "support/fake_shell.h"
#include "support/recording_host.h"
#include "support/scratch_dir.h"

namespace cv {
namespace {

using ::testing::ElementsAre;

// The order is by name, not by code: the District has code 11 but stands at index 47, between
// Washington and West Virginia. Code that walks the table may not assume rising codes.
TEST(StateTable, HoldsTheFiftyStatesAndTheDistrictInOrder) {
  Scenario s;
  load_state_table(s);
  ASSERT_EQ(s.state_table.size(), 51u);
  EXPECT_EQ(s.state_table[0].statename, "Alabama");
  EXPECT_EQ(s.state_table.key(0), "01");
  EXPECT_EQ(s.state_table[47].code, "11");
  EXPECT_EQ(s.state_table[47].statename, "Washington DC");
  EXPECT_EQ(s.state_table[50].abbr, "WY");
  EXPECT_EQ(std::string(state_rows[4].code) + state_rows[4].abbr, "06CA");
  load_state_table(s);  // a second load replaces the table
  EXPECT_EQ(s.state_table.size(), 51u);
}

// The fake answers the county lookup for three codes only. A code without a scripted answer, such
// as 06999, counts as having no row unless a test sets unknown_query_failure.
class ValidateRegion : public ::testing::Test {
 protected:
  void SetUp() override {
    s.model_dir = "/model";
    load_state_table(s);
    db.on(county_lookup_sql, {"06000"}, {{"COUNTY"}, {{"The State of California"}}});
    db.on(county_lookup_sql, {"06037"}, {{"COUNTY"}, {{"Los Angeles"}}});
    db.on(county_lookup_sql, {"32003"}, {{"COUNTY"}, {{"Clark"}}});
  }
  // Adds entries that hold nothing but their code, so whatever else a test finds in them was
  // filled by validate_region.
  void codes(std::initializer_list<const char*> list) {
    for (const char* c : list) {
      auto r = std::make_shared<RegionCls>();
      r->code = c;
      s.regions.add(r, c);
    }
  }
  std::vector<std::string> region_codes(const RegionList& l) const {
    std::vector<std::string> out;
    for (const auto& e : l.entries()) out.push_back(e.item->code);
    return out;
  }

  Scenario s;
  test::RecordingHost host;
  test::FakeReportsDb db;
  test::FakeShell shell;
  // Built from the members above it, so it must be declared after them: members are initialised in
  // the order of declaration.
  Services sv{s, host, db, shell};
};

// The bad code stands third so that the run shows all three outcomes: 06000 is filled, 06037
// removed, and 99001 stops the loop. 32003 would be removed as a county too, but it stays because
// the loop never reaches it.
TEST_F(ValidateRegion, StateLevelKeepsWholeStatesAndStopsAtAnUnknownState) {
  s.region_level = 1;
  codes({"06000", "06037", "99001", "32003"});
  validate_region(sv);
  ASSERT_GE(s.regions.size(), 1u);
  const RegionCls& ca = s.regions[0];
  EXPECT_TRUE(ca.isState);
  EXPECT_EQ(ca.county, "*****");
  EXPECT_EQ(ca.statename, "California");
  EXPECT_EQ(ca.abbr, "CA");
  // 06037 is a county, not a state: removed. 99 is no state code: fault.
  EXPECT_THAT(region_codes(s.regions), ElementsAre("06000", "99001", "32003"));
  EXPECT_THAT(host.message_texts(),
              ElementsAre("validate_region Invalid procedure call or argument"));
  EXPECT_EQ(host.messages[0].title, "US ZTA CALVANE MODEL");
  EXPECT_THAT(host.log_lines(), ElementsAre("Exiting abnormally validate_region; "));
  EXPECT_TRUE(s.regions[2].statename.empty());  // never examined
  // The fault must not leave the database open: it is closed exactly once on this path too.
  EXPECT_FALSE(db.is_open());
  EXPECT_EQ(db.closes, 1);
}

// Removing 06999 from the middle must not make the loop skip the entry that follows it, so 06000
// comes right after it in the list.
TEST_F(ValidateRegion, CountyLevelFillsCountiesFromTheTable) {
  s.region_level = 2;
  codes({"06037", "32003", "06999", "06000"});
  validate_region(sv);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_THAT(region_codes(s.regions), ElementsAre("06037", "32003", "06000"));
  EXPECT_EQ(s.regions[0].county, "Los Angeles");
  EXPECT_EQ(s.regions[1].statename, "Nevada");
  EXPECT_EQ(s.regions[1].abbr, "NV");
  EXPECT_FALSE(s.regions[1].isState);
  // At county level a state's own row is taken as a county entry.
  EXPECT_EQ(s.regions[2].county, "The State of California");
  EXPECT_FALSE(s.regions[2].isState);
  EXPECT_THAT(region_codes(s.regions_work), ElementsAre("06037", "32003", "06000"));
  // The working list holds the same objects, not copies, so a change made through one list is seen
  // through the other.
  EXPECT_EQ(&s.regions_work[0], &s.regions[0]);
}

// The code carries a double quote that would end a quoted string in the SQL. The query text must
// stay the constant one, with the code passed unchanged as its parameter; it matches no row, so
// the entry is removed.
TEST_F(ValidateRegion, CodesAreBoundAsValuesNeverPutIntoTheQuery) {
  s.region_level = 2;
  codes({"06\" OR 1=1 --"});
  validate_region(sv);
  ASSERT_EQ(db.queries.size(), 1u);
  EXPECT_EQ(db.queries[0].sql, county_lookup_sql);
  EXPECT_THAT(db.queries[0].params, ElementsAre("06\" OR 1=1 --"));
  EXPECT_TRUE(s.regions.empty());
}

// Even with nothing to look up, the database is opened and closed once, and an entry left from an
// earlier run is cleared from the working list.
TEST_F(ValidateRegion, EmptyRegionEmptiesTheWorkingList) {
  s.regions_work.add(std::make_shared<RegionCls>(), "stale");
  validate_region(sv);
  EXPECT_TRUE(s.regions_work.empty());
  EXPECT_EQ(db.opens, 1);
  EXPECT_EQ(db.closes, 1);
}

// 06037 has a scripted answer from SetUp, so it is 01001 that makes the query fail. Unlike a code
// without a row, which is just removed, this is reported as a fault, and the database is still
// closed.
TEST_F(ValidateRegion, QueryFailureIsAFault) {
  s.region_level = 2;
  db.unknown_query_failure = 3078;
  codes({"06037", "01001"});
  validate_region(sv);
  EXPECT_THAT(host.message_texts(), ElementsAre("validate_region Syntax error in query."));
  EXPECT_FALSE(db.is_open());
}

TEST_F(ValidateRegion, UnopenableDatabaseEndsTheProcessAtOnce) {
  db.open_failure = 3044;
  db.open_failure_text = "Not a valid path: ";
  codes({"06037"});
  EXPECT_THROW(validate_region(sv), ProcessEnded);
  // The message is the failure's text, the path and the error number joined without separators,
  // which is why 3044 follows directly on the file name.
  EXPECT_THAT(host.message_texts(),
              ElementsAre("Not a valid path: /model/reports/reports.mdb3044"));
  EXPECT_EQ(host.messages[0].kind, MsgKind::Plain);
  EXPECT_TRUE(host.log_lines().empty());  // no orderly end
  EXPECT_EQ(host.ended_with, 1);
}

// ------------------------------------------------------ reports connection

TEST(ReportsConnection, PathFollowsTheModelDirectory) {
  // The separator is taken from the model directory itself: backslashes for a drive path, forward
  // slashes otherwise, whatever platform the test runs on.
  Scenario s;
  s.model_dir = "C:\\CALVANE";
  EXPECT_EQ(reports_db_path(s), "C:\\CALVANE\\reports\\reports.mdb");
  s.model_dir = "/opt/calvane";
  EXPECT_EQ(reports_db_path(s), "/opt/calvane/reports/reports.mdb");
}

TEST(ReportsConnection, OpensTheNativePath) {
  Scenario s;
  s.model_dir = "/opt/calvane";
  test::RecordingHost host;
  test::FakeReportsDb db;
  open_reports_db(s, host, db);
  EXPECT_TRUE(db.is_open());
  EXPECT_THAT(db.opened_paths, ElementsAre("/opt/calvane/reports/reports.mdb"));
  close_reports_db(s, host, db);
  EXPECT_FALSE(db.is_open());
  EXPECT_TRUE(host.messages.empty());
}

// Behaves as the ordinary fake except that closing throws, which the ordinary fake has no setting
// for in these tests.
class FailingClose : public test::FakeReportsDb {
 public:
  void close() override { throw DbError(3420, "Object invalid or no longer set."); }
};

TEST(ReportsConnection, CloseFailureEndsTheProcess) {
  Scenario s;
  s.model_dir = "/m";
  test::RecordingHost host;
  FailingClose db;
  // The database was never opened here; the close is attempted all the same, and its error ends
  // the process with the same joined text as a failed open.
  EXPECT_THROW(close_reports_db(s, host, db), ProcessEnded);
  EXPECT_THAT(host.message_texts(),
              ElementsAre("Object invalid or no longer set./m/reports/reports.mdb3420"));
}

// A read of many codes looks them up with one pass over the county table;
// it must decide every code as the lookup of that code alone does, whatever
// the table's column is: a code found, a code without a row, and a code
// that matches a row only through the column's own comparison (a number,
// letters in another case).
struct CountyTable {
  const char* name;
  // Must create a table named Counties with the county name first and the code second, and end
  // with a semicolon, because SetUp appends an INSERT without column names to it.
  const char* definition;
};

class ManyCodes : public ::testing::TestWithParam<CountyTable> {
 protected:
  // Texas, California and 150 counties of each; every county's name says
  // its code. California's codes begin with a 0, which a number drops.
  void SetUp() override {
    // SQLite creates a missing file but not a missing directory. The path must be the one
    // reports_db_path builds from model_dir, or validate_region would open another file.
    std::filesystem::create_directories(dir.file("reports"));
    std::string script = std::string(GetParam().definition) +
                         "INSERT INTO Counties VALUES ('The State of Texas', '48000'), "
                         "('The State of California', '06000')";
    for (const std::string& c : county_codes()) script += ", ('County " + c + "', '" + c + "')";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("reports/reports.mdb").c_str(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, (script + ";").c_str(), nullptr, nullptr, nullptr);
    // Closed before the result is checked, because a failed ASSERT returns at once and would leave
    // the handle open. It also releases the file before the code under test opens it.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
    s.model_dir = dir.path();
    s.region_level = 2;
    load_state_table(s);
  }
  // Gives 300 codes, Texas first, with the number padded to three digits: 7 becomes "48007" and
  // 150 becomes "48150".
  static std::vector<std::string> county_codes() {
    std::vector<std::string> codes;
    for (const char* state : {"48", "06"})
      for (int i = 1; i <= 150; ++i) {
        const std::string digits = std::to_string(i);
        codes.push_back(state + std::string(3 - digits.size(), '0') + digits);
      }
    return codes;
  }
  void add(const std::string& c) {
    auto r = std::make_shared<RegionCls>();
    r->code = c;
    s.regions.add(r, c);
  }
  // Each entry left as "code=county".
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const auto& e : s.regions.entries()) out.push_back(e.item->code + "=" + e.item->county);
    return out;
  }

  test::ScratchDir dir;
  Scenario s;
  test::RecordingHost host;
  // The real database, not the fake, since the column's own comparison is what is being tested. It
  // must be declared before sv, which dereferences it.
  std::unique_ptr<ReportsDb> db = make_reports_db();
  test::FakeShell shell;
  Services sv{s, host, *db, shell};
};

// 302 codes go in and 301 must come out in the order they were added: only 48999 lies beyond the
// 150 counties and has no row. The entries keep the spelling of the code they were read with, even
// where the table holds a number.
TEST_P(ManyCodes, EachCodeIsDecidedAsItsOwnLookupDecidesIt) {
  std::vector<std::string> expected;
  for (const std::string& c : county_codes()) {
    add(c);
    expected.push_back(c + "=County " + c);
  }
  add("48999");  // no row: removed
  add("48000");  // the state's own row, taken as a county at county level
  expected.push_back("48000=The State of Texas");
  validate_region(sv);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(entries(), expected);
  EXPECT_EQ(s.regions_work.size(), expected.size());
}

// Each case stores the same codes under another column type, and the expected result is the same
// for all four. Comparing the stored values as plain text would lose 06001 in the table of
// numbers, where it reads back as 6001.
INSTANTIATE_TEST_SUITE_P(
    Tables, ManyCodes,
    ::testing::Values(
        CountyTable{"Text", "CREATE TABLE Counties (COUNTY TEXT, FIPS TEXT);"},
        CountyTable{"KeyedText",
                    "CREATE TABLE Counties (COUNTY TEXT, FIPS TEXT COLLATE NOCASE PRIMARY KEY);"},
        // Stored as numbers: 06001 is 6001, found only by the lookup's
        // own conversion of "06001".
        CountyTable{"Numbers", "CREATE TABLE Counties (COUNTY TEXT, FIPS INTEGER);"},
        // Stored in a column of decimals: "48001.0" is no code's spelling.
        CountyTable{"Decimals", "CREATE TABLE Counties (COUNTY TEXT, FIPS REAL);"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv
