// What keeps the single-code lookups fast: a statement is translated and
// prepared once per open connection and run again for every code, and it
// goes when the connection closes; the looked-up column is reached through
// an index whether or not the user's file has one. Every case checks the
// results too, since speed must never change an answer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "platform/db/engine.h"
#include "platform/db/jet_file.h"
#include "platform/db/sqlite_query.h"
#include "platform/db_test_support.h"
#include "platform/reports_db.h"
#include "state/lookup_queries.h"

namespace cv {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

void run_sql(const std::string& path, const std::string& script) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err);
  const std::string text = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << text;
}

// The same rows with and without indexes on the looked-up columns.
const char* rows_script =
    "INSERT INTO Counties VALUES ('The State of Texas', '48000'), ('Anderson County', '48001'),"
    " ('Harris County', '48201'), ('Harris County', '48201'), ('The State of Ohio', '39000');"
    "INSERT INTO [Equipment Types] VALUES ('2270002003', 'Pavers', 'Construction', 'Diesel'),"
    " ('22700020ab', 'Rollers', 'Construction', 'Diesel');";
const char* plain_tables =
    "CREATE TABLE Counties (COUNTY TEXT COLLATE NOCASE, FIPS TEXT COLLATE NOCASE);"
    "CREATE TABLE [Equipment Types] (SCC TEXT COLLATE NOCASE, EQUIP TEXT, CLASSIFICATION TEXT,"
    " [Engine Type] TEXT);";
const char* indexed_tables =
    "CREATE TABLE Counties (COUNTY TEXT COLLATE NOCASE, FIPS TEXT COLLATE NOCASE);"
    "CREATE INDEX fips ON Counties (FIPS);"
    "CREATE TABLE [Equipment Types] (SCC TEXT COLLATE NOCASE PRIMARY KEY, EQUIP TEXT,"
    " CLASSIFICATION TEXT, [Engine Type] TEXT);";

const char* county_plan = "EXPLAIN QUERY PLAN SELECT COUNTY FROM Counties WHERE Counties.FIPS = ?";
const char* scc_plan =
    "EXPLAIN QUERY PLAN SELECT SCC FROM [Equipment Types] WHERE [Equipment Types].SCC = ?";

class Lookups : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    path_ = dir_.file("reports.mdb");
    run_sql(path_, std::string(GetParam()) + rows_script);
    db_->open(path_);
  }

  std::vector<std::string> counties(const std::string& code) {
    std::vector<std::string> out;
    for (auto rs = db_->query(county_lookup_sql, {code}); !rs->eof(); rs->move_next())
      out.push_back(rs->field("COUNTY"));
    return out;
  }
  std::string plan(const char* sql) {
    std::string out;
    for (auto rs = db_->query(sql, {"48201"}); !rs->eof(); rs->move_next())
      out += rs->field("detail") + ";";
    return out;
  }

  TempDir dir_;
  std::string path_;
  std::unique_ptr<ReportsDb> db_ = make_reports_db();
};

TEST_P(Lookups, OneTextIsPreparedOncePerConnectionForEveryCode) {
  const long before = db::statements_prepared();
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(counties("48201"), std::vector<std::string>{"Harris County"});
    EXPECT_EQ(counties("48001"), std::vector<std::string>{"Anderson County"});
    EXPECT_TRUE(counties("99999").empty());
  }
  EXPECT_EQ(db::statements_prepared() - before, 1);

  // Another text is prepared on its own; the first is still kept.
  auto rs = db_->query(scc_lookup_sql, {"22700020AB"});
  ASSERT_FALSE(rs->eof());
  EXPECT_EQ(rs->field("EQUIP"), "Rollers");  // the column compares without regard to case
  EXPECT_EQ(counties("48000"), std::vector<std::string>{"The State of Texas"});
  EXPECT_EQ(db::statements_prepared() - before, 2);
}

TEST_P(Lookups, AFailedRunLeavesTheKeptStatementUsable) {
  EXPECT_EQ(counties("48201").size(), 1u);
  EXPECT_EQ(test::failure_number([&] { db_->query(county_lookup_sql, {"48201", "extra"}); }), 3061);
  EXPECT_EQ(test::failure_number([&] { db_->query(county_lookup_sql, {}); }), 3061);
  EXPECT_EQ(counties("48201"), std::vector<std::string>{"Harris County"});
}

// Closing lets go of the statements: the next connection prepares anew and
// sees what was written to the file in between.
TEST_P(Lookups, CloseEndsTheStatementsAndAChangedFileIsSeenAfterReopening) {
  EXPECT_EQ(counties("48003"), std::vector<std::string>{});
  db_->close();
  run_sql(path_, "INSERT INTO Counties VALUES ('Angelina County', '48003');");
  const long before = db::statements_prepared();
  db_->open(path_);
  EXPECT_EQ(counties("48003"), std::vector<std::string>{"Angelina County"});
  EXPECT_EQ(db::statements_prepared() - before, 1);
}

// A change made through the engine reaches the file's own table, and the
// lookups after it see it.
TEST_P(Lookups, AWriteAmongLookupsReachesTheFile) {
  EXPECT_EQ(counties("48201").size(), 1u);
  db_->query("UPDATE Counties SET COUNTY = \"Harris\" WHERE FIPS = ?", {"48201"});
  EXPECT_EQ(counties("48201"), std::vector<std::string>{"Harris"});
  db_->close();
  db_->open(path_);
  EXPECT_EQ(counties("48201"), std::vector<std::string>{"Harris"});
}

TEST_P(Lookups, TheLookedUpColumnsAreReachedThroughAnIndex) {
  EXPECT_EQ(plan(county_plan).rfind("SEARCH", 0), 0u) << plan(county_plan);
  EXPECT_EQ(plan(scc_plan).rfind("SEARCH", 0), 0u) << plan(scc_plan);
  // A query that reads the whole table anyway keeps reading the file's table.
  auto rs = db_->query("SELECT COUNT(*) AS n FROM Counties");
  EXPECT_EQ(rs->field("n"), "5");
}

INSTANTIATE_TEST_SUITE_P(UserFiles, Lookups, ::testing::Values(plain_tables, indexed_tables),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "WithoutIndexes" : "WithIndexes");
                         });

// A keyed table that is a view, or that lacks the looked-up column, still
// answers as it did.
TEST(LookupKeys, ViewsAndTablesWithoutTheKeyAnswerAsBefore) {
  TempDir dir;
  const std::string path = dir.file("reports.mdb");
  run_sql(path,
          "CREATE TABLE c (COUNTY TEXT, FIPS TEXT); INSERT INTO c VALUES ('Harris County', "
          "'48201');"
          "CREATE VIEW Counties AS SELECT COUNTY, FIPS FROM c;"
          "CREATE TABLE [Equipment Types] (CODE TEXT);");
  auto db = make_reports_db();
  db->open(path);
  EXPECT_EQ(db->query(county_lookup_sql, {"48201"})->field("COUNTY"), "Harris County");
  EXPECT_EQ(test::failure_number([&] { db->query(scc_lookup_sql, {"2270002003"}); }), 3070);
}

// A key whose values are unique gets a unique index, so a lookup of one
// code needs no pass that drops repeated rows; a key with repeated values
// gets a plain index and the lookup still gives each county once.
struct KeyCase {
  const char* name;
  const char* rows;
  const char* code;
  std::vector<std::string> found;
  bool distinct_pass;
};

class KeyUniqueness : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyUniqueness, TheDistinctPassIsLeftOutOnlyWhereTheKeyIsUnique) {
  const KeyCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.file("reports.mdb");
  run_sql(path, std::string(plain_tables) + c.rows);
  auto db = make_reports_db();
  db->open(path);
  std::vector<std::string> got;
  for (auto rs = db->query(county_lookup_sql, {c.code}); !rs->eof(); rs->move_next())
    got.push_back(rs->field("COUNTY"));
  EXPECT_EQ(got, c.found);
  std::string plan;
  for (auto rs = db->query(std::string("EXPLAIN QUERY PLAN ") + county_lookup_sql, {"48201"});
       !rs->eof(); rs->move_next())
    plan += rs->field("detail") + ";";
  EXPECT_EQ(plan.rfind("SEARCH", 0), 0u) << plan;
  EXPECT_EQ(plan.find("DISTINCT") != std::string::npos, c.distinct_pass) << plan;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyUniqueness,
    ::testing::Values(
        KeyCase{"Unique",
                "INSERT INTO Counties VALUES ('Harris County', '48201'), ('Anderson County', "
                "'48001');",
                "48201",
                {"Harris County"},
                false},
        KeyCase{"RepeatedWithOneName",
                "INSERT INTO Counties VALUES ('Harris County', '48201'), ('Harris County', "
                "'48201');",
                "48201",
                {"Harris County"},
                true},
        KeyCase{"RepeatedWithTwoNames",
                "INSERT INTO Counties VALUES ('Harris County', '48201'), ('Harris', '48201'),"
                " ('Harris County', '48201');",
                "48201",
                {"Harris County", "Harris"},
                true},
        // Equal under the column's collation, so not unique as the lookup compares.
        KeyCase{"RepeatedInAnotherCase",
                "INSERT INTO Counties VALUES ('Harris County', '4820a'), ('Harris', '4820A');",
                "4820A",
                {"Harris County", "Harris"},
                true}),
    [](const auto& info) { return std::string(info.param.name); });

const std::string nwind = std::string(CVGUI_SHARED_DIR) + "/testdata/jet/nwind.mdb";

// The in-memory copy of a Jet table gets an index on each looked-up column
// when the table is loaded.
TEST(JetLookupKeys, TheLoadedCopyOfATableIsIndexedOnItsKey) {
  if (!fs::exists(nwind))
    GTEST_SKIP() << "the real Jet test files are not in " << fs::path(nwind).parent_path();
  db::clear_jet_cache();
  auto db = db::make_engine({.lookup_keys = {{"customers", "customerid"}}});
  db->open(nwind);
  auto rs = db->query("SELECT CompanyName FROM Customers WHERE CustomerID = ?", {"ALFKI"});
  ASSERT_FALSE(rs->eof());
  EXPECT_EQ(rs->field("CompanyName"), "Alfreds Futterkiste");
  auto plan =
      db->query("EXPLAIN QUERY PLAN SELECT City FROM Customers WHERE CustomerID = ?", {"ALFKI"});
  EXPECT_EQ(plan->field("detail").rfind("SEARCH", 0), 0u) << plan->field("detail");
  // Every customer has a code of its own: one code finds one row, with no
  // pass to make the rows distinct.
  plan = db->query("EXPLAIN QUERY PLAN SELECT DISTINCT City FROM Customers WHERE CustomerID = ?",
                   {"ALFKI"});
  EXPECT_EQ(plan->record_count(), 1);
  // A table not keyed is loaded as it was.
  plan = db->query("EXPLAIN QUERY PLAN SELECT OrderID FROM Orders WHERE ShipCity = ?", {"Graz"});
  EXPECT_EQ(plan->field("detail").rfind("SCAN", 0), 0u) << plan->field("detail");
  db->close();
  db::clear_jet_cache();
}

}  // namespace
}  // namespace cv
