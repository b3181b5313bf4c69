// Region codes and source category codes from an option file that hold
// quotes, "%", "--", ";" and the like reach the reports database only as
// bound values: the query texts stay exactly the program's own, and on a
// real database such a code matches nothing and changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/reports_db.h"
#include "state/lookup_queries.h"
#include "state/option_files.h"
#include "state/option_reader.h"
#include "state/region_rules.h"
#include "state/scenario.h"
#include "state/test_files.h"
#include "support/fake_reports_db.h"
#include "support/fake_shell.h"
#include "support/recording_host.h"

namespace cv {
namespace {

// Region codes begin with a real state's code, so that each is looked up.
const std::vector<std::string> hostile_regions = {
    "06' OR '1'='1",   "06%",    "06037'--", "06; DELETE FROM COUNTIES",
    "06\" OR \"\"=\"", "06037*", "06[0-9]##"};
const std::vector<std::string> hostile_sccs = {"22' OR '1'='1",   "2270%",       "22--;DROP",
                                               "2270002003\";--", "2270002003*", "22700020[0-9]#"};

std::string hostile_option_file() {
  std::vector<std::string> region = {"Region Level       : COUNTY"};
  for (const auto& c : hostile_regions) region.push_back("Hostile            : " + c);
  std::vector<std::string> sources;
  for (const auto& c : hostile_sccs) sources.push_back(std::string(19, ' ') + ":" + c);
  return test::OptionFile().set("/REGION/", region).set("/SOURCE CATEGORY/", sources).text();
}

struct Reading {
  test::TempDir dir;
  Scenario s;
  test::RecordingHost host;
  test::FakeShell shell;

  void read(ReportsDb& db) {
    s.opt_dir = dir.path();
    s.model_dir = dir.path();
    s.opt_file = "hostile.opt";
    load_state_table(s);
    test::write_file(dir.file("hostile.opt"), hostile_option_file());
    Services sv{s, host, db, shell};
    read_option_file(sv);
  }
};

TEST(HostileCodes, AreBoundAsValuesAndTheQueryTextsStayThePrograms) {
  Reading r;
  test::FakeReportsDb db;
  r.read(db);

  std::vector<std::string> county_codes, sccs;
  for (const auto& q : db.queries) {
    ASSERT_TRUE(q.sql == county_lookup_sql || q.sql == scc_lookup_sql) << q.sql;
    ASSERT_EQ(q.params.size(), 1u);
    (q.sql == county_lookup_sql ? county_codes : sccs).push_back(q.params[0]);
  }
  std::vector<std::string> upper_regions;
  for (const auto& c : hostile_regions) upper_regions.push_back(upper(c));
  EXPECT_EQ(county_codes, upper_regions);  // values are upper-cased on read, nothing else
  EXPECT_EQ(sccs, hostile_sccs);
  // None of them exists: every region entry is dropped, every code reported.
  EXPECT_TRUE(r.s.regions.empty());
  EXPECT_TRUE(r.s.sources.empty());
}

TEST(HostileCodes, MatchNothingAndChangeNothingOnARealDatabase) {
  Reading r;
  ::mkdir(r.dir.file("reports").c_str(), 0755);
  const std::string path = r.dir.file("reports/reports.mdb");
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TABLE Counties (COUNTY TEXT, FIPS TEXT);"
                         "INSERT INTO Counties VALUES ('The State of California','06000'),"
                         "('Los Angeles','06037');"
                         "CREATE TABLE [Equipment Types] (SCC TEXT, EQUIP TEXT, CLASSIFICATION "
                         "TEXT, [Engine Type] TEXT);"
                         "INSERT INTO [Equipment Types] VALUES ('2270002003','Pavers',"
                         "'Construction','Diesel');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);

  auto db = make_reports_db();
  r.read(*db);
  EXPECT_TRUE(r.s.regions.empty());
  EXPECT_TRUE(r.s.sources.empty());
  EXPECT_THAT(
      r.host.message_texts(),
      ::testing::Contains(::testing::StartsWith("Invalid SCC code found in /SOURCE CATEGORY/")));

  // The tables are whole.
  db->open(path);
  EXPECT_EQ(db->query("SELECT * FROM Counties")->record_count(), 2);
  EXPECT_EQ(db->query("SELECT * FROM [Equipment Types]")->record_count(), 1);
  // And the lookups still find the real codes.
  EXPECT_EQ(db->query(county_lookup_sql, {"06037"})->record_count(), 1);
  EXPECT_EQ(db->query(scc_lookup_sql, {"2270002003"})->record_count(), 1);
  db->close();
}

}  // namespace
}  // namespace cv
