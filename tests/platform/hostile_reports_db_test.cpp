// Reports databases that are not databases: binary junk, empty, a truncated
// SQLite file, a directory, unreadable, a symlink loop, a pipe, a device,
// missing or on a vanished drive. Opening it and looking a code up either
// ends the program after the message of a failed open (the failure's text,
// the database's path and the failure's number) or fails the lookup with a
// database failure its caller reports; never a crash or a hang. Each case
// runs in a child process with a time limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <regex>

#include "platform/reports_db.h"
#include "state/lookup_queries.h"
#include "state/reports_connection.h"
#include "state/scenario.h"
#include "support/child_process.h"
#include "support/hostile_fs.h"
#include "support/recording_host.h"

namespace cv {
namespace {

// A real SQLite reports database with many county rows.
void make_sqlite_db(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string sql = "CREATE TABLE Counties (COUNTY TEXT, FIPS TEXT); BEGIN;";
  for (int i = 0; i < 3000; ++i)
    sql += "INSERT INTO Counties VALUES ('County number " + std::to_string(i) + "', '" +
           std::to_string(10000 + i) + "');";
  sql += "COMMIT;";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

struct DbCase {
  const char* name;
  std::function<void(const std::string& reports_dir)> make;  // creates reports.mdb
  bool unprivileged = false;
};

class HostileReportsDb : public ::testing::TestWithParam<DbCase> {};

TEST_P(HostileReportsDb, EndsWithTheOpenFailureOrFailsTheLookupNeverCrashesOrHangs) {
  test::HostileDir d("db");
  const std::string reports = d / "reports";
  ::mkdir(reports.c_str(), 0755);
  GetParam().make(reports);

  auto r = test::run_forked(
      [&](int fd) {
        if (GetParam().unprivileged && test::running_as_root() &&
            (::setgid(65534) || ::setuid(65534)))
          return 99;
        Scenario s;
        s.model_dir = d.path();
        test::RecordingHost host;
        auto db = make_reports_db();
        std::string out;
        try {
          open_reports_db(s, host, *db);
          auto rs = db->query(county_lookup_sql, {"10007"});
          out = "looked up " + std::to_string(rs->record_count());
          close_reports_db(s, host, *db);
        } catch (const ProcessEnded&) {
          out = "ended";
        } catch (const DbError& e) {
          out = "lookup failed " + std::to_string(e.number()) + " " + e.text();
        }
        for (const auto& m : host.message_texts()) out += "\n" + m;
        test::write_all(fd, out);
        return 0;
      },
      20);
  ASSERT_EQ(r.status, 0) << (r.status == -2 ? "did not end within 20 s" : "crashed");
  RecordProperty("outcome", r.output);
  const std::string path = d.path() + "/reports/reports.mdb";
  if (r.output.rfind("ended\n", 0) == 0) {
    // The failure's text, the path, the number, nothing in between.
    std::string message = r.output.substr(6);
    EXPECT_EQ(message.find('\n'), std::string::npos) << "more than one message";
    size_t at = message.find(path);
    ASSERT_NE(at, std::string::npos) << message;
    EXPECT_GT(at, 0u) << "no failure text: " << message;
    EXPECT_TRUE(std::regex_match(message.substr(at + path.size()), std::regex("[0-9]+")))
        << message;
  } else {
    EXPECT_THAT(r.output, ::testing::MatchesRegex("lookup failed [0-9]+ .+")) << r.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HostileReportsDb,
    ::testing::Values(
        DbCase{"BinaryJunk",
               [](const std::string& r) {
                 test::write_bytes(r + "/reports.mdb", test::junk_bytes(100000));
               }},
        DbCase{"JunkAfterASqliteHeader",
               [](const std::string& r) {
                 test::write_bytes(r + "/reports.mdb",
                                   std::string("SQLite format 3\0", 16) + test::junk_bytes(8192));
               }},
        DbCase{"JunkAfterAJetHeader",
               [](const std::string& r) {
                 test::write_bytes(
                     r + "/reports.mdb",
                     std::string("\0\1\0\0Standard Jet DB\0\1", 21) + test::junk_bytes(8192));
               }},
        DbCase{"Empty", [](const std::string& r) { test::write_bytes(r + "/reports.mdb", ""); }},
        DbCase{"TruncatedSqlite",
               [](const std::string& r) {
                 make_sqlite_db(r + "/full.db");
                 std::string full = test::read_bytes(r + "/full.db");
                 test::write_bytes(r + "/reports.mdb", full.substr(0, full.size() / 2 + 100));
               }},
        DbCase{"Directory",
               [](const std::string& r) { ::mkdir((r + "/reports.mdb").c_str(), 0755); }},
        DbCase{"Unreadable",
               [](const std::string& r) {
                 make_sqlite_db(r + "/reports.mdb");
                 ::chmod((r + "/reports.mdb").c_str(), 0);
               },
               true},
        DbCase{"SymlinkLoop",
               [](const std::string& r) {
                 test::make_symlink_loop(r + "/reports.mdb", r + "/other.mdb");
               }},
        DbCase{"Missing", [](const std::string&) {}},
        DbCase{"NamedPipe",
               [](const std::string& r) { ::mkfifo((r + "/reports.mdb").c_str(), 0644); }},
        DbCase{"LinkToAnEndlessDevice",
               [](const std::string& r) { ::symlink("/dev/zero", (r + "/reports.mdb").c_str()); }}),
    [](const auto& info) { return info.param.name; });

TEST(HostileReportsDb, AVanishedDriveEndsWithTheOpenFailure) {
  test::HostileDir d("dbdrive");
  ::setenv("CVGUI_DRIVE_W", (d / "unplugged").c_str(), 1);
  Scenario s;
  s.model_dir = "W:\\CALVANE";
  test::RecordingHost host;
  auto db = make_reports_db();
  EXPECT_THROW(open_reports_db(s, host, *db), ProcessEnded);
  ::unsetenv("CVGUI_DRIVE_W");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_THAT(host.messages[0].text, ::testing::HasSubstr("W:\\CALVANE\\reports\\reports.mdb"));
}

}  // namespace
}  // namespace cv
