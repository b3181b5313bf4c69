// The big option file of the benchmarks and the reports databases it is
// read against: 100,000 lines, a /REGION/ packet with every county of the
// nation (from the census county list in demo/reports) and large packets of
// other programs; a county table with each state's own row, with or without
// an index on the county code.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text.h"
#include "state/region_rules.h"
#include "state/scenario.h"
#include "support/sample_option_lines.h"

namespace cv::bench {

constexpr size_t big_file_lines = 100000;

struct County {
  std::string code, name, abbr;
};

// Every county of the 50 states and the District of Columbia.
inline std::vector<County> us_counties() {
  std::set<std::string> states;
  for (const auto& row : state_rows) states.insert(row.code);
  const char* csv = CVGUI_SOURCE_DIR "/demo/reports/fips-counties.csv";
  std::ifstream in(csv);
  if (!in) throw std::runtime_error(std::string("cannot read ") + csv);
  std::vector<County> counties;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string field; std::getline(ss, field, ',');) f.push_back(field);
    if (f.size() < 4 || !states.count(f[1])) continue;
    counties.push_back({f[1] + f[2], f[3], f[0]});
  }
  return counties;
}

inline void exec_sql(sqlite3* db, const std::string& sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string text = msg ? msg : "sqlite";
    sqlite3_free(msg);
    throw std::runtime_error(text);
  }
}

// A reports database at path: the county table (with each state's own row)
// and a small equipment table; keyed on the codes, or, as a user's own file
// may be, without any index.
inline void write_reports_db(const std::string& path, const std::vector<County>& counties,
                             bool indexed) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create db");
  const std::string key = indexed ? " PRIMARY KEY" : "";
  exec_sql(db, "BEGIN");
  exec_sql(db, "CREATE TABLE Counties (COUNTY TEXT, FIPS TEXT" + key + ")");
  exec_sql(db, "CREATE TABLE \"Equipment Types\" (SCC TEXT" + key +
                   ", EQUIP TEXT, CLASSIFICATION TEXT, \"Engine Type\" TEXT)");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO Counties VALUES (?, ?)", -1, &st, nullptr);
  auto insert = [&](const std::string& name, const std::string& code) {
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  };
  for (const auto& row : state_rows)
    insert(std::string("The State of ") + row.statename, std::string(row.code) + "000");
  for (const auto& c : counties) insert(c.name, c.code);
  sqlite3_finalize(st);
  exec_sql(db,
           "INSERT INTO \"Equipment Types\" VALUES ('2270002000', 'All Construction', "
           "'Construction', 'Diesel')");
  exec_sql(db, "COMMIT");
  sqlite3_close(db);
}

inline std::string region_line(const County& c) {
  std::string label = c.name + " " + c.abbr;
  if (label.size() > 19) label = label.substr(0, 16) + " " + label.substr(label.size() - 2);
  return pad_right(label, 19) + ": " + c.code;
}

// The option file's lines: every owned packet, /REGION/ with every county,
// and packets of other programs up to big_file_lines lines. Its data and
// output files lie under dir.
inline std::vector<std::string> big_option_lines(const std::string& dir,
                                                 const std::vector<County>& counties) {
  std::vector<std::string> l = {"Written by Calvane interface at 12/01/26 08:00:00"};
  for (auto& line : test::sample_options_packet("Every county of the nation", "Benchmark"))
    l.push_back(std::move(line));
  for (const char* line :
       {"/PERIOD/", "Period type        : Annual", "Summation type     : Typical day",
        "Year of episode    : 2020", "Season of year     : ", "Month of year      : ",
        "Weekday or weekend : Weekday", "/END/", "/REGION/", "Region Level       : COUNTY"})
    l.push_back(line);
  for (const auto& c : counties) l.push_back(region_line(c));
  l.push_back("/END/");
  for (const char* s :
       {"/SOURCE CATEGORY/", "                   :2270002000", "/END/", "/ALLOC FILES/"})
    l.push_back(s);
  for (int i = 1; i <= 15; ++i)
    l.push_back(alloc_label(i) + dir + "/data/allocate/us" + alloc_suffix(i));
  l.push_back("/END/");
  for (const std::string& s : std::vector<std::string>{
           "/POP FILES/", "Population File    :" + dir + "/data/pop/us.pop", "/END/",
           "/GROWTH FILES/", "Growth FILE        : " + dir + "/data/growth/nation.grw", "/END/",
           "/EMFAC FILES/", "THC exhaust        : " + dir + "/data/emsfac/exhthc.emf",
           "BSFC               : " + dir + "/data/emsfac/bsfc.emf", "/END/", "/RUNFILES/",
           "ALLOC XREF         : " + dir + "/data/allocate/allocate.xrf",
           "MESSAGE            : " + dir + "/outputs/bench.msg",
           "OUTPUT DATA        : " + dir + "/outputs/bench.out", "/END/", "/STAGE II/",
           "Control Factor     : 0", "/END/"})
    l.push_back(s);
  // Packets of other programs fill the rest.
  int packet = 0;
  while (l.size() < big_file_lines) {
    l.push_back("/SITE DATA " + std::to_string(++packet) + "/");
    for (int i = 0; i < 9998 && l.size() < big_file_lines - 1; ++i)
      l.push_back("Site " + std::to_string(i) + std::string(12, ' ') + ": " +
                  std::to_string(i * 37 % 1000) + ".25 kg/day, station north of the county seat");
    l.push_back("/END/");
  }
  return l;
}

inline void write_big_option_file(const std::string& path, const std::string& dir,
                                  const std::vector<County>& counties) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& line : big_option_lines(dir, counties)) out << line << "\r\n";
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace cv::bench
