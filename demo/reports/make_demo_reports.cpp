// Writes the demo reports database: a SQLite file with the tables Counties
// (every county of the census county list, and one "The State of ..." row
// per state) and Equipment Types. Text is stored in Windows-1252, as the
// program reads it.
//
//   make_demo_reports COUNTIES_CSV EQUIPMENT_CSV OUT
#include <sqlite3.h>

#include <filesystem>
#include <iostream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo_csv.h"
#include "platform/db/sqlite_rules.h"
#include "state/region_rules.h"

namespace {

using Record = cv::demo::CsvRecord;

// The name of the state (or the District of Columbia) with the code, as the
// region's state table has it; nullptr for a code that is not in the table.
const char* state_name(const std::string& code) {
  for (const cv::StateRow& row : cv::state_rows)
    if (code == row.code) return row.statename;
  return nullptr;
}

class Database {
 public:
  explicit Database(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) fail();
    if (cv::db::install_jet_rules(db_) != SQLITE_OK) fail();
  }
  ~Database() { sqlite3_close(db_); }

  void exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail();
  }

  void insert(const std::string& sql, const std::vector<Record>& rows) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) fail();
    for (const Record& r : rows) {
      for (size_t i = 0; i < r.size(); ++i)
        sqlite3_bind_text(st, static_cast<int>(i) + 1, r[i].data(), static_cast<int>(r[i].size()),
                          SQLITE_TRANSIENT);
      if (sqlite3_step(st) != SQLITE_DONE) {
        sqlite3_finalize(st);
        fail();
      }
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }

 private:
  [[noreturn]] void fail() { throw std::runtime_error(sqlite3_errmsg(db_)); }
  sqlite3* db_ = nullptr;
};

// COUNTY, FIPS rows: each state's own row, then its counties, in the order
// of the county list.
std::vector<Record> county_rows(const std::vector<Record>& csv) {
  std::vector<Record> rows;
  std::set<std::string> states_done;
  for (const Record& r : csv) {
    const std::string& statefp = r[1];
    const char* state = state_name(statefp);
    if (state && states_done.insert(statefp).second)
      rows.push_back({std::string("The State of ") + state, statefp + "000"});
    rows.push_back({r[3], statefp + r[2]});
  }
  if (states_done.size() != std::size(cv::state_rows))
    throw std::runtime_error("the county list lacks some states");
  return rows;
}

std::vector<Record> equipment_rows(const std::vector<Record>& csv) {
  std::vector<Record> rows;
  for (const Record& r : csv) {
    if (r[0].size() != 10) throw std::runtime_error("SCC not of 10 characters: " + r[0]);
    rows.push_back({r[0], r[1], r[2], r[3]});
  }
  return rows;
}

void write_database(const std::string& path, const std::vector<Record>& counties,
                    const std::vector<Record>& equipment) {
  Database db(path);
  db.exec("BEGIN");
  // Both tables are kept in the order of their codes, as keyed tables are.
  db.exec(
      "CREATE TABLE Counties (COUNTY TEXT COLLATE NOCASE NOT NULL, "
      "FIPS TEXT COLLATE NOCASE NOT NULL PRIMARY KEY) WITHOUT ROWID");
  db.exec(
      "CREATE TABLE \"Equipment Types\" (SCC TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, "
      "EQUIP TEXT COLLATE NOCASE, CLASSIFICATION TEXT COLLATE NOCASE, "
      "\"Engine Type\" TEXT COLLATE NOCASE) WITHOUT ROWID");
  db.insert("INSERT INTO Counties VALUES (?, ?)", counties);
  db.insert("INSERT INTO \"Equipment Types\" VALUES (?, ?, ?, ?)", equipment);
  db.exec("COMMIT");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_demo_reports COUNTIES_CSV EQUIPMENT_CSV OUT\n";
    return 2;
  }
  const std::string out = argv[3];
  const std::string tmp = out + ".new";
  try {
    const auto counties = county_rows(cv::demo::read_csv(argv[1], 4));
    const auto equipment = equipment_rows(cv::demo::read_csv(argv[2], 4));
    std::filesystem::create_directories(std::filesystem::path(out).parent_path());
    std::filesystem::remove(tmp);
    write_database(tmp, counties, equipment);
    std::filesystem::rename(tmp, out);  // never leaves a half-written database
    std::cout << "wrote " << out << ": " << counties.size() << " counties, " << equipment.size()
              << " equipment types\n";
  } catch (const std::exception& e) {
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    std::cerr << "make_demo_reports: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
