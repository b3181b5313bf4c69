// The reports database engine on SQLite files written by the test: records,
// Jet's comparison rules, bound codes, and failures as DbError.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "platform/db_test_support.h"
#include "platform/reports_db.h"
#include "state/lookup_queries.h"

namespace cv {
namespace {

namespace fs = std::filesystem;

using test::failure_number;
using test::TempDir;
using test::write_file;

// Writes a small database with SQLite itself (not through the engine).
void make_sqlite(const std::string& path, const std::string& script) {
  sqlite3* db = nullptr;
  // The ASSERT macros need a function that returns void, and a failed one leaves this function
  // alone; the caller goes on.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err);
  // Closed before the result is checked, because a failed ASSERT returns at once and would leave
  // the file open. The error text is allocated apart from the connection, so it can still be read
  // afterwards.
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "");
}

// Names and texts hold Windows-1252 bytes, not UTF-8. The cast puts the single byte E9 in front of
// "lagage". The literal is split after \xDF because the "e" that follows is a hex digit and would
// be taken into the escape.
const char* fixture_script =
    "CREATE TABLE Counties (COUNTY TEXT COLLATE NOCASE, FIPS TEXT COLLATE NOCASE);"
    "INSERT INTO Counties VALUES ('The State of Texas', '48000'), ('Anderson County', '48001'),"
    " ('Harris County', '48201'), ('The State of Ohio', '39000'), ('Adams County', '39001');"
    "CREATE TABLE [Equipment Types] (SCC TEXT COLLATE NOCASE, EQUIP TEXT COLLATE NOCASE,"
    " CLASSIFICATION TEXT COLLATE NOCASE, [Engine Type] TEXT COLLATE NOCASE);"
    "INSERT INTO [Equipment Types] VALUES"
    " ('2270002003', 'Pavers', 'Construction', 'Diesel'),"
    " ('2270002003', 'Pavers', 'Construction', 'Diesel'),"  // the same row twice
    " ('2265002003', 'Pavers', 'Construction', '4-Stroke'),"
    " ('2265004010', 'Mowers', 'Lawn & Garden', NULL),"
    " ('2260004020', 'Chain Saws', CAST(X'E9' AS TEXT) || 'lagage', '2-Stroke');"
    "CREATE TABLE [Ums\xE4tze] ([Gr\xF6\xDF"
    "e] INTEGER);"
    "INSERT INTO [Ums\xE4tze] VALUES (7);";

// Googletest builds a new fixture for each test, so a test may change its database without the
// others seeing it.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("reports.mdb");
    // SQLite data under an .mdb name: these tests pass only if the engine looks at the content and
    // not at the extension.
    make_sqlite(path_, fixture_script);
    db_->open(path_);
  }

  // Runs a query and gathers one field of every record, in record order. NULL arrives as "", and
  // an empty result gives an empty vector without the field being looked up. The params fill the ?
  // places in order.
  std::vector<std::string> column(const std::string& sql, const std::string& field,
                                  const std::vector<std::string>& params = {}) {
    std::vector<std::string> out;
    auto rs = db_->query(sql, params);
    for (; !rs->eof(); rs->move_next()) out.push_back(rs->field(field));
    return out;
  }

  TempDir dir_;
  std::string path_;
  // Declared after dir_, so it is destroyed first and the engine is gone before the directory that
  // holds its file.
  std::unique_ptr<ReportsDb> db_ = make_reports_db();
};

TEST_F(EngineTest, RecordsAreWalkedInTheEnginesOrder) {
  auto rs = db_->query("SELECT COUNTY, FIPS FROM Counties WHERE FIPS LIKE \"48###\"");
  ASSERT_EQ(rs->record_count(), 3);
  ASSERT_FALSE(rs->eof());
  EXPECT_EQ(rs->field("county"), "The State of Texas");  // names without regard to case
  rs->move_next();
  EXPECT_EQ(rs->field("Fips"), "48001");
  rs->move_last();
  EXPECT_EQ(rs->field("COUNTY"), "Harris County");
  rs->move_next();
  EXPECT_TRUE(rs->eof());
  rs->move_next();  // stays at the end
  EXPECT_TRUE(rs->eof());
  EXPECT_EQ(failure_number([&] { rs->field("COUNTY"); }), 3021);
  // Running off the end is not final: the same record set can be walked again from its first
  // record.
  rs->move_first();
  EXPECT_EQ(rs->field("FIPS"), "48000");
  ASSERT_EQ(rs->column_count(), 2);
  EXPECT_EQ(rs->column_name(1), "FIPS");
  // There is a current record again after move_first, so this number is for the unknown name
  // alone, apart from the 3021 for reading at the end.
  EXPECT_EQ(failure_number([&] { rs->field("STATE"); }), 3265);
}

TEST_F(EngineTest, AnEmptyResultIsAtItsEnd) {
  auto rs = db_->query("SELECT COUNTY FROM Counties WHERE FIPS LIKE \"99###\"");
  EXPECT_TRUE(rs->eof());
  EXPECT_EQ(rs->record_count(), 0);
  // With no records both moves do nothing and do not fail, so a caller may move before it tests
  // eof().
  rs->move_first();
  rs->move_last();
  EXPECT_TRUE(rs->eof());
}

TEST_F(EngineTest, DistinctrowGivesEachRowOnce) {
  // Three rows are Pavers and two of them are equal in every column. DISTINCTROW leaves two, in
  // the order of their first appearance; the same query without it gives all three.
  EXPECT_EQ(column("SELECT DISTINCTROW SCC FROM [Equipment Types] WHERE EQUIP = \"Pavers\"", "SCC"),
            (std::vector<std::string>{"2270002003", "2265002003"}));
  EXPECT_EQ(column("SELECT SCC FROM [Equipment Types] WHERE EQUIP = \"Pavers\"", "SCC").size(), 3u);
}

// In the <> query two of the five rows go because they are Diesel and the Mowers row goes because
// its engine type is NULL, which leaves 4-Stroke and 2-Stroke.
TEST_F(EngineTest, TextsCompareWithoutRegardToCase) {
  EXPECT_EQ(
      column("SELECT SCC FROM [equipment types] WHERE [Engine Type] = \"DIESEL\"", "scc").size(),
      2u);
  // Windows-1252 letters fold too
  EXPECT_EQ(
      column("SELECT SCC FROM [Equipment Types] WHERE CLASSIFICATION = \"\xC9LAGAGE\"", "SCC"),
      std::vector<std::string>{"2260004020"});
  // LIKE is checked apart from = because a pattern is matched character by character and has to
  // fold C9 to E9 by itself. SQLite's own NOCASE folds ASCII letters only.
  EXPECT_EQ(column("SELECT SCC FROM [Equipment Types] WHERE CLASSIFICATION LIKE \"\xC9l*\"", "SCC"),
            std::vector<std::string>{"2260004020"});
  // <> leaves out NULL values, as Jet does
  EXPECT_EQ(column("SELECT DISTINCTROW SCC FROM [Equipment Types] WHERE [Engine Type] <> "
                   "\"diesel\"",
                   "SCC"),
            (std::vector<std::string>{"2265002003", "2260004020"}));
}

// D6 and F6, like C4 and E4, are one letter in two cases; DF is the same byte in both spellings.
// The integer 7 is read back as text.
TEST_F(EngineTest, TableAndFieldNamesBeyondAsciiMatchWithoutRegardToCase) {
  EXPECT_EQ(column("SELECT [GR\xD6\xDF"
                   "E] FROM [UMS\xC4TZE]",
                   "gr\xF6\xDF"
                   "e"),
            std::vector<std::string>{"7"});
}

TEST_F(EngineTest, SingleCodeLookupsTakeTheCodeAsAValue) {
  EXPECT_EQ(column(county_lookup_sql, "COUNTY", {"48201"}),
            std::vector<std::string>{"Harris County"});
  auto rs = db_->query(scc_lookup_sql, {"2270002003"});
  // The fixture holds this row twice, so the lookup itself has to drop the repeat.
  ASSERT_EQ(rs->record_count(), 1);
  EXPECT_EQ(rs->field("EQUIP"), "Pavers");
  EXPECT_EQ(rs->field("Engine Type"), "Diesel");
  EXPECT_EQ(rs->field("CLASSIFICATION"), "Construction");
  // a code with quotes is a code, not a part of the query
  EXPECT_TRUE(column(county_lookup_sql, "COUNTY", {"48201\" OR \"1\"=\"1"}).empty());
  // SQLite delimits text with single quotes and the queries here use double ones, so both kinds
  // are tried.
  EXPECT_TRUE(column(county_lookup_sql, "COUNTY", {"48201' OR '1'='1"}).empty());
}

TEST_F(EngineTest, ANullValueReadsAsEmptyText) {
  auto rs = db_->query(scc_lookup_sql, {"2265004010"});
  ASSERT_FALSE(rs->eof());
  EXPECT_EQ(rs->field("Engine Type"), "");
  // value() counts columns from zero and keeps NULL apart from empty text, which field() does not.
  EXPECT_EQ(rs->value(2), std::nullopt);
}

TEST_F(EngineTest, TheFileIsOpenedForWriting) {
  db_->query("UPDATE Counties SET COUNTY = \"Harris\" WHERE FIPS = ?", {"48201"});
  // Reopened so that the new name has to come from the file and not from the state of the
  // connection that wrote it.
  db_->close();
  db_->open(path_);
  EXPECT_EQ(column(county_lookup_sql, "COUNTY", {"48201"}), std::vector<std::string>{"Harris"});
}

// The lookups between open and close share one read transaction; a write
// among them is still committed at once, and close lets other programs write.
TEST_F(EngineTest, AWriteBetweenLookupsIsCommittedAndCloseReleasesTheFile) {
  // This lookup comes first so that a read transaction is already open when the UPDATE arrives.
  EXPECT_EQ(column(county_lookup_sql, "COUNTY", {"48201"}).size(), 1u);
  db_->query("UPDATE Counties SET COUNTY = \"Harris\" WHERE FIPS = ?", {"48201"});
  EXPECT_EQ(column(county_lookup_sql, "COUNTY", {"48201"}), std::vector<std::string>{"Harris"});

  // Another connection sees the change while this one is still open.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT COUNTY FROM Counties WHERE FIPS = '48201'", -1, &st,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "Harris");
  // An unfinished statement would keep its read lock and make sqlite3_close refuse with
  // SQLITE_BUSY.
  sqlite3_finalize(st);

  // After close the other connection writes without waiting, and the next
  // open sees what it wrote.
  db_->close();
  // No busy timeout is set on this connection, so a lock left behind by the engine would fail the
  // UPDATE at once instead of delaying it.
  EXPECT_EQ(sqlite3_exec(other, "UPDATE Counties SET COUNTY = 'Harris Co' WHERE FIPS = '48201'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  db_->open(path_);
  EXPECT_EQ(column(county_lookup_sql, "COUNTY", {"48201"}), std::vector<std::string>{"Harris Co"});
}

// Texts far beyond what a user types, and nesting deeper than SQLite takes:
// results or failures, never a crash.
TEST_F(EngineTest, HugeAndDeeplyNestedTextsAreResultsOrFailures) {
  const std::string long_value(1 << 20, 'x');
  EXPECT_EQ(column("SELECT LENGTH(\"" + long_value + "\") AS n", "n"),
            std::vector<std::string>{std::to_string(long_value.size())});
  std::string pattern;
  // The pattern asks for 100000 letters "a" in order, which no county name has. The answer must be
  // an empty result, not a failure, and the matcher must get there without running out of stack or
  // time.
  for (int i = 0; i < 100000; ++i) pattern += "*a";
  EXPECT_TRUE(column("SELECT COUNTY FROM Counties WHERE COUNTY LIKE \"" + pattern + "\"", "COUNTY")
                  .empty());
  // SQLite limits how deep an expression may nest. Which number the failure carries is left open;
  // it only must not be 0.
  const std::string nested = std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_NE(failure_number([&] { db_->query("SELECT " + nested); }), 0);
  EXPECT_EQ(failure_number([&] { db_->query("SELECT [" + long_value); }), 3126);
  EXPECT_EQ(failure_number([&] { db_->query("SELECT \"" + long_value); }), 3075);
  // The first "[" opens a class and those after it are plain characters inside it, so the class is
  // never closed and the pattern is invalid.
  EXPECT_EQ(
      failure_number([&] {
        db_->query("SELECT * FROM Counties WHERE COUNTY LIKE \"" + std::string(100000, '[') + "\"");
      }),
      93);
}

TEST_F(EngineTest, QueriesNeedAnOpenDatabase) {
  db_->close();
  EXPECT_FALSE(db_->is_open());
  EXPECT_EQ(failure_number([&] { db_->query("SELECT * FROM Counties"); }), 3420);
}

struct BadQuery {
  const char* sql;
  int number;
  std::vector<std::string> params = {};
};

// Googletest finds this by the parameter's type and prints the SQL of a failing case instead of
// its raw bytes.
std::ostream& operator<<(std::ostream& os, const BadQuery& q) {
  return os << q.sql;
}

// Joining the fixture with the parameter interface gives each bad query its own freshly opened
// database.
class FailingQuery : public EngineTest, public ::testing::WithParamInterface<BadQuery> {};

TEST_P(FailingQuery, IsADbErrorAndTheDatabaseStaysUsable) {
  const BadQuery& q = GetParam();
  const auto e = test::failure_of([&] { db_->query(q.sql, q.params); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->number(), q.number) << e->text();
  EXPECT_FALSE(e->text().empty());
  EXPECT_TRUE(db_->is_open());
  // A good lookup after the failure shows that no half-finished statement or transaction is left
  // in the way.
  EXPECT_EQ(column(county_lookup_sql, "COUNTY", {"48001"}),
            std::vector<std::string>{"Anderson County"});
}

// One ? with no value and one ? with two values both give 3061: the count must match exactly.
// Blank text is 3078 like an unknown table, but a lone ";" is 3129. The range [9-0] runs
// backwards, so it fails as a pattern with 93.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailingQuery,
    ::testing::Values(
        BadQuery{"", 3078}, BadQuery{" \r\n", 3078}, BadQuery{"SELECT * FROM Nowhere", 3078},
        BadQuery{"SELECT STATE FROM Counties", 3070},
        // a misspelt bracketed name is a failure, never a text value
        BadQuery{"SELECT [STATE] FROM Counties", 3070},
        BadQuery{"SELECT COUNTY FROM Counties WHERE [COUNTI] <> \"Harris County\"", 3070},
        BadQuery{"SELECT FROM WHERE", 3075}, BadQuery{"SELECT * FROM [Counties", 3126},
        BadQuery{"SELECT * FROM Counties WHERE COUNTY = \"Harris", 3075},
        BadQuery{"SELECT 1; SELECT 2", 3142},
        BadQuery{"SELECT * FROM Counties WHERE FIPS = ?", 3061},
        BadQuery{"SELECT * FROM Counties WHERE FIPS = ?", 3061, {"1", "2"}},
        BadQuery{"SELECT * FROM Counties WHERE FIPS LIKE \"[9-0]\"", 93}, BadQuery{";", 3129}));

// Files that are no usable database: open() fails with a text and number.
struct BadFile {
  const char* name;
  std::string content;  // "" with is_dir or missing
  int number;
  // False leaves nothing at the path. is_dir is tested first, so it wins over this flag.
  bool make = true;
  bool is_dir = false;
};

std::ostream& operator<<(std::ostream& os, const BadFile& f) {
  return os << f.name;
}

class FailingOpen : public ::testing::TestWithParam<BadFile> {};

TEST_P(FailingOpen, ThrowsAndLeavesTheEngineClosed) {
  const BadFile& f = GetParam();
  TempDir dir;
  const std::string path = dir.file("reports.mdb");
  if (f.is_dir)
    fs::create_directory(path);
  else if (f.make)
    write_file(path, f.content);
  auto db = make_reports_db();
  const auto e = test::failure_of([&] { db->open(path); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->number(), f.number) << e->text();
  EXPECT_FALSE(e->text().empty());
  EXPECT_FALSE(db->is_open());
  EXPECT_THROW(db->query("SELECT * FROM Counties"), DbError);
}

// The length is given because a string built from a plain pointer would stop before the zero byte:
// 15 characters and that zero make the 16 bytes of the header.
std::string sqlite_header_then(const std::string& rest) {
  return std::string("SQLite format 3\0", 16) + rest;
}

// The header begins with a zero byte, so without the length of 24 the string would be empty. It is
// 4 bytes, the 15 of the name, its zero and 4 more.
std::string jet_header_then(const std::string& rest) {
  std::string h("\0\1\0\0Standard Jet DB\0\1\0\0\0", 24);
  return h + rest;
}

// Content with neither header, the empty file included, gives 3343. A correct header with nothing
// usable after it gives 3049. The fields are set by position, so the directory case has to pass
// make to reach is_dir.
INSTANTIATE_TEST_SUITE_P(
    Files, FailingOpen,
    ::testing::Values(BadFile{"missing", "", 3024, false},
                      BadFile{"directory", "", 3044, true, true}, BadFile{"empty", "", 3343},
                      BadFile{"text", "Counties,FIPS\nHarris,48201\n", 3343},
                      BadFile{"sqlite_garbage", sqlite_header_then(std::string(8000, 'x')), 3049},
                      BadFile{"jet_garbage", jet_header_then(std::string(8000, '\x5a')), 3049},
                      BadFile{"jet_header_only", jet_header_then(""), 3049}));

// In the "missing" case above the folder exists and only the file does not. Here the parents are
// absent as well, and the number stays the same.
TEST(EngineOpen, AMissingFolderIsAMissingFile) {
  auto db = make_reports_db();
  EXPECT_EQ(failure_number([&] { db->open("/nonexistent-cv-folder/reports/reports.mdb"); }), 3024);
}

}  // namespace
}  // namespace cv
