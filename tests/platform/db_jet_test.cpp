// Real Jet 3, Jet 4 and ACE files read through the engine. Skipped when the
// shared test files are not there.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/db/jet_file.h"
#include "platform/db_test_support.h"
#include "platform/reports_db.h"

namespace cv {
namespace {

namespace fs = std::filesystem;

const std::string jet_dir = std::string(CVGUI_SHARED_DIR) + "/testdata/jet";

std::string jet_file(const std::string& name) {
  return jet_dir + "/" + name;
}

#define REQUIRE_JET_FILE(name)                                                         \
  do {                                                                                 \
    if (!fs::exists(jet_file(name)))                                                   \
      GTEST_SKIP() << "the real Jet test files are not in " << jet_dir << " (" << name \
                   << " missing)";                                                     \
  } while (0)

std::vector<std::string> first_column(ReportsDb& db, const std::string& sql) {
  std::vector<std::string> out;
  auto rs = db.query(sql);
  for (; !rs->eof(); rs->move_next()) out.push_back(rs->value(0).value_or("(null)"));
  return out;
}

std::string single(ReportsDb& db, const std::string& sql) {
  const auto v = first_column(db, sql);
  return v.size() == 1 ? v[0] : '(' + std::to_string(v.size()) + " records)";
}

// A copy of a file in a scratch directory: whole, or its first bytes.
class TempCopy {
 public:
  explicit TempCopy(const std::string& from, std::uintmax_t bytes = 0)
      : path_(dir_.file(fs::path(from).filename().string())) {
    if (!bytes) {
      fs::copy_file(from, path_);
      return;
    }
    std::ifstream in(from, std::ios::binary);
    std::string data(bytes, '\0');
    in.read(data.data(), static_cast<std::streamsize>(bytes));
    std::ofstream(path_, std::ios::binary) << data;
  }
  const std::string& path() const { return path_; }

 private:
  test::TempDir dir_;
  std::string path_;
};

class JetFiles : public ::testing::Test {
 protected:
  void SetUp() override { db::clear_jet_cache(); }
  std::unique_ptr<ReportsDb> db_ = make_reports_db();
};

TEST_F(JetFiles, Jet3TablesLoadWithBlanksInNamesAndWindows1252Text) {
  REQUIRE_JET_FILE("nwind.mdb");
  db_->open(jet_file("nwind.mdb"));
  EXPECT_EQ(single(*db_, "SELECT City FROM Customers WHERE CustomerID = \"ANATR\""),
            "M\xE9xico D.F.");
  EXPECT_EQ(single(*db_, "SELECT COUNT(*) FROM [Order Details]"), "2155");
  EXPECT_EQ(single(*db_, "SELECT COUNT(*) FROM [order DETAILS] WHERE OrderID = 10248"), "3");
  // LIKE keeps Jet's rules on Jet data: case-blind, Windows-1252 letters
  EXPECT_EQ(first_column(*db_,
                         "SELECT DISTINCTROW City FROM Customers WHERE City LIKE "
                         "\"m\xC9xico*\""),
            std::vector<std::string>{"M\xE9xico D.F."});
}

TEST_F(JetFiles, TableNamesBeyondAsciiMatchInAnyCase) {
  REQUIRE_JET_FILE("nwind.mdb");
  db_->open(jet_file("nwind.mdb"));
  const std::string n = single(*db_, "SELECT COUNT(*) FROM [Ums\xE4tze]");
  EXPECT_NE(n, "0");
  EXPECT_EQ(single(*db_, "SELECT COUNT(*) FROM [UMS\xC4TZE]"), n);
}

TEST_F(JetFiles, NumbersStayNumbers) {
  REQUIRE_JET_FILE("nwind.mdb");
  db_->open(jet_file("nwind.mdb"));
  auto rs = db_->query(
      "SELECT typeof(Quantity), typeof(UnitPrice), typeof(Discount) FROM [Order Details] "
      "WHERE OrderID = 10248 AND ProductID = 11");
  ASSERT_FALSE(rs->eof());
  EXPECT_EQ(rs->value(0), "integer");
  EXPECT_EQ(rs->value(1), "real");
  EXPECT_EQ(rs->value(2), "real");
  EXPECT_EQ(single(*db_,
                   "SELECT Quantity * 2 FROM [Order Details] WHERE OrderID = 10248 AND "
                   "ProductID = 11"),
            "24");
  // booleans are Jet's -1 and 0
  EXPECT_EQ(single(*db_, "SELECT COUNT(*) FROM Products WHERE Discontinued = True"),
            single(*db_, "SELECT COUNT(*) FROM Products WHERE Discontinued <> 0"));
}

TEST_F(JetFiles, OnlyTheTablesAQueryNamesAreLoaded) {
  REQUIRE_JET_FILE("nwind.mdb");
  db_->open(jet_file("nwind.mdb"));
  single(*db_, "SELECT COUNT(*) FROM Customers");
  const auto file = db::cached_jet_file(jet_file("nwind.mdb"));
  EXPECT_EQ(file->loaded_tables(), std::vector<std::string>{"Customers"});
  EXPECT_GT(file->table_names().size(), 5u);
}

TEST_F(JetFiles, LoadsAreKeptUntilTheFileChanges) {
  REQUIRE_JET_FILE("nwind.mdb");
  TempCopy copy(jet_file("nwind.mdb"));
  const long before = db::JetFile::loads();
  for (int i = 0; i < 3; ++i) {  // open and close around every lookup, as the dialogs do
    db_->open(copy.path());
    EXPECT_EQ(single(*db_, "SELECT COUNT(*) FROM Shippers"), "3");
    db_->close();
  }
  EXPECT_EQ(db::JetFile::loads(), before + 1);

  fs::last_write_time(copy.path(), fs::last_write_time(copy.path()) + std::chrono::seconds(5));
  db_->open(copy.path());
  EXPECT_EQ(single(*db_, "SELECT COUNT(*) FROM Shippers"), "3");
  EXPECT_EQ(db::JetFile::loads(), before + 2);
  db_->close();

  // a change of size alone, the time set back as it was
  const auto time = fs::last_write_time(copy.path());
  std::ofstream(copy.path(), std::ios::binary | std::ios::app) << std::string(4096, '\0');
  fs::last_write_time(copy.path(), time);
  db_->open(copy.path());
  EXPECT_EQ(single(*db_, "SELECT COUNT(*) FROM Shippers"), "3");
  EXPECT_EQ(db::JetFile::loads(), before + 3);
}

TEST_F(JetFiles, Jet4DatesAndMemoText) {
  REQUIRE_JET_FILE("DateTestDatabase.mdb");
  db_->open(jet_file("DateTestDatabase.mdb"));
  auto rs = db_->query("SELECT * FROM datetest WHERE IDCol = 1");
  ASSERT_FALSE(rs->eof());
  EXPECT_EQ(rs->field("DateTimeCol"), "2021-12-02 00:00:00");
  EXPECT_EQ(rs->field("longtextcol"), "Hello");
  EXPECT_EQ(single(*db_, "SELECT COUNT(*) FROM DateTest"), "6");
}

TEST_F(JetFiles, AceTableWithBlanksInItsNames) {
  REQUIRE_JET_FILE("ASampleDatabase.accdb");
  db_->open(jet_file("ASampleDatabase.accdb"));
  const auto like = first_column(
      *db_, "SELECT [Asset No] FROM [Asset Items] WHERE [Asset Category] LIKE \"computer h*\"");
  EXPECT_FALSE(like.empty());
  EXPECT_EQ(like, first_column(*db_,
                               "SELECT [Asset No] FROM [ASSET ITEMS] WHERE "
                               "[asset category] = \"COMPUTER HARDWARE\""));
  EXPECT_EQ(single(*db_, "SELECT Cost FROM [Asset Items] WHERE [Asset No] = \"30050\""), "1995.5");
}

TEST_F(JetFiles, QueriesCannotChangeTheLoadedCopy) {
  REQUIRE_JET_FILE("nwind.mdb");
  db_->open(jet_file("nwind.mdb"));
  EXPECT_EQ(test::failure_number([&] { db_->query("DELETE FROM Shippers"); }), 3027);
  EXPECT_EQ(single(*db_, "SELECT COUNT(*) FROM Shippers"), "3");
}

TEST_F(JetFiles, UnknownTableIsAFailure) {
  REQUIRE_JET_FILE("nwind.mdb");
  db_->open(jet_file("nwind.mdb"));
  EXPECT_EQ(test::failure_number([&] { db_->query("SELECT * FROM Counties"); }), 3078);
  // a misspelt bracketed name is a failure, not a text value
  EXPECT_EQ(test::failure_number([&] { db_->query("SELECT [Citty] FROM Customers"); }), 3070);
}

// Runs f in a child process that is stopped when it takes more than a few
// seconds or (outside the sanitizer builds) more than 2 GB, and exits 0 when
// f returns; for inputs that once made libmdb loop without end.
template <typename F>
void exit_normally_within_limits(F&& f) {
  alarm(20);
#if !defined(__SANITIZE_ADDRESS__)
  const rlimit limit{2UL << 30, 2UL << 30};
  setrlimit(RLIMIT_AS, &limit);
#endif
  f();
  std::exit(0);
}

// One byte of nwind.mdb changed in a property blob of its catalog: libmdb's
// own catalog reader looped on it without end, taking memory. The engine
// reads the catalog without the property blobs.
TEST_F(JetFiles, ADamagedPropertyBlobInTheCatalogIsNoHang) {
  REQUIRE_JET_FILE("nwind.mdb");
  TempCopy copy(jet_file("nwind.mdb"));
  {
    std::fstream f(copy.path(), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(1496047);
    f.put('\x65');
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit_normally_within_limits([&] {
                db_->open(copy.path());
                if (single(*db_, "SELECT COUNT(*) FROM Customers") != "91") std::exit(1);
              }),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(JetFiles, ACutOffFileIsAFailureNotACrash) {
  REQUIRE_JET_FILE("nwind.mdb");
  for (std::uintmax_t bytes : {4096u, 65536u}) {
    TempCopy cut(jet_file("nwind.mdb"), bytes);
    auto db = make_reports_db();
    const auto e = test::failure_of([&] {
      db->open(cut.path());
      db->query("SELECT * FROM Customers");
    });
    EXPECT_TRUE(e && !e->text().empty()) << bytes << " bytes";
  }
}

}  // namespace
}  // namespace cv
