// Writes the demo reports database: a SQLite file with the tables Counties
// (every county of the census county list, and one "The State of ..." row
// per state) and Equipment Types. Text is stored in Windows-1252, as the
// program reads it.
//
//   make_demo_reports COUNTIES_CSV EQUIPMENT_CSV OUT
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/sqlite_rules.h"
#include "state/text.h"

namespace {

// The states (with the District of Columbia) that have a whole-state row:
// code and name as the region's state table has them.
const std::map<std::string, std::string> state_names = {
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

using Record = std::vector<std::string>;

// One CSV line: fields separated by commas, a field in double quotes may
// hold commas and doubled quotes.
Record split_csv(const std::string& line) {
  Record fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

// The records of a CSV file after its heading line, each with at least
// `width` fields.
std::vector<Record> read_csv(const std::string& path, size_t width) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<Record> records;
  std::string line;
  std::getline(in, line);  // heading
  while (std::getline(in, line)) {
    if (line.empty() || line == "\r") continue;
    Record r = split_csv(line);
    if (r.size() < width) throw std::runtime_error("short line in " + path + ": " + line);
    for (std::string& f : r) f = cv::utf8_to_cp1252(f);
    records.push_back(std::move(r));
  }
  return records;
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
    const auto state = state_names.find(statefp);
    if (state != state_names.end() && states_done.insert(statefp).second)
      rows.push_back({"The State of " + state->second, statefp + "000"});
    rows.push_back({r[3], statefp + r[2]});
  }
  if (states_done.size() != state_names.size())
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
    const auto counties = county_rows(read_csv(argv[1], 4));
    const auto equipment = equipment_rows(read_csv(argv[2], 4));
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
