// Two rows of plain code, each paired with the least a program doing the
// same job must do, in turn (A B A B ...):
//
// - validate_region over every county code of the nation (one read's
//   lookups, with the opening and closing of the reports database), against
//   one prepared statement run for each code on a connection of its own;
// - pop_alloc for all 51 states over 800 allocation and 51 population
//   files, against one pass over each of the two folders.
//
// Usage: row_lookups FIXTURE_DIR [ROUNDS]   (the folder of bench_fixture)
#include <dirent.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "big_option_file.h"
#include "figures.h"
#include "platform/reports_db.h"
#include "quiet_host.h"
#include "state/pop_alloc.h"
#include "state/region_rules.h"
#include "state/scenario.h"
#include "state/services.h"

namespace {

using cv::bench::alternate;
using cv::bench::time_ms;

void fill_regions(cv::Scenario& s, const std::vector<cv::bench::County>& counties) {
  s.regions.clear();
  for (const auto& c : counties) {
    auto r = std::make_shared<cv::RegionCls>();
    r->code = c.code;
    s.regions.add(r, r->code);
  }
}

// The floor: each code looked up with one statement prepared once, all in
// one read transaction.
size_t one_prepared_statement(const std::string& db_path,
                              const std::vector<cv::bench::County>& counties) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(db, "SELECT DISTINCT COUNTY FROM Counties WHERE FIPS = ?", -1, &st, nullptr);
  size_t found = 0;
  for (const auto& c : counties) {
    sqlite3_bind_text(st, 1, c.code.data(), static_cast<int>(c.code.size()), SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) {
      const std::string name(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      found += !name.empty();
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return found;
}

bool validate_row(const std::string& dir, int rounds) {
  const auto counties = cv::bench::us_counties();
  cv::bench::QuietHost host;
  cv::bench::NoShell shell;
  auto db = cv::make_reports_db();
  cv::Scenario s;
  cv::load_state_table(s);
  s.model_dir = dir + "/indexed";
  s.region_level = 2;
  cv::Services sv{s, host, *db, shell};
  std::vector<double> now, floor;
  size_t found = 0;
  for (int i = 0; i < rounds + 3; ++i) {
    fill_regions(s, counties);
    const double a = time_ms([&] { cv::validate_region(sv); });
    const double b = time_ms(
        [&] { found = one_prepared_statement(s.model_dir + "/reports/reports.mdb", counties); });
    if (s.regions.size() != counties.size() || found != counties.size() || !host.messages.empty()) {
      cv::bench::print_skipped_row("validate_region, every county", "the lookups lost counties");
      return false;
    }
    if (i < 3) continue;
    now.push_back(a);
    floor.push_back(b);
  }
  cv::bench::print_ratio_row("validate_region, every county (" + std::to_string(counties.size()) +
                                 " codes) / one prepared statement",
                             now, floor, 2.0);
  return true;
}

// The floor: each folder read once, the names kept.
size_t one_pass_over_each_folder(const std::string& data_dir) {
  size_t names = 0;
  for (const char* folder : {"/allocate", "/Pop"}) {
    DIR* d = ::opendir((data_dir + folder).c_str());
    if (!d) continue;
    std::vector<std::string> kept;
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') kept.emplace_back(e->d_name);
    ::closedir(d);
    names += kept.size();
  }
  return names;
}

bool pop_alloc_row(const std::string& dir, int rounds) {
  cv::bench::QuietHost host;
  cv::Scenario s;
  cv::load_state_table(s);
  s.data_dir = dir + "/data";
  s.dlg_level = 1;
  for (const auto& row : cv::state_rows)
    s.selected_states.add(std::make_shared<std::string>(row.abbr), row.abbr);
  size_t names = 0;
  auto [now, floor] = alternate(
      rounds * 4, 5, [&] { cv::pop_alloc(s, host); },
      [&] { names = one_pass_over_each_folder(s.data_dir); });
  if (s.alloc_files.size() != 800 || s.pop_files.size() != 51 || names != 851) {
    cv::bench::print_skipped_row("pop_alloc, 51 states", "unexpected file counts");
    return false;
  }
  cv::bench::print_ratio_row("pop_alloc, 51 states / 851 files / one pass over each folder", now,
                             floor, 2.0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FIXTURE_DIR [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 25;
  const bool ok = validate_row(argv[1], rounds);
  return (pop_alloc_row(argv[1], rounds) && ok) ? 0 : 1;
}
