// Lays out what the benchmark rows read, in a folder scripts/bench makes
// and removes:
//
//   DIR/big.opt                          100,000 lines, every county in /REGION/
//   DIR/indexed/reports/reports.mdb      the county and equipment tables, keyed
//   DIR/plain/reports/reports.mdb        the same rows without any index
//   DIR/data/allocate, DIR/data/Pop      800 allocation and 51 population files
//                                        of the 51 states
//
// Usage: bench_fixture DIR
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "big_option_file.h"
#include "state/scenario.h"

namespace {

namespace fsys = std::filesystem;

// 15 categories and extra files spread over the states, then one
// population file per state; names in the case a user's folder may have.
void write_data_dir(const fsys::path& root) {
  fsys::create_directories(root / "allocate");
  fsys::create_directories(root / "Pop");
  int written = 0;
  for (int round = 0; written < 800; ++round)
    for (size_t i = 0; i < std::size(cv::state_rows) && written < 800; ++i, ++written) {
      const std::string abbr = cv::state_rows[i].abbr;
      const std::string name = round < 15 ? cv::lower(abbr) + cv::alloc_suffix(round + 1)
                                          : abbr + "extra" + std::to_string(round) + ".alo";
      std::ofstream(root / "allocate" / name) << "x\n";
    }
  for (const auto& row : cv::state_rows)
    std::ofstream(root / "Pop" / (std::string(row.abbr) + ".pop")) << "x\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  try {
    const std::string dir = fsys::absolute(argv[1]).string();
    const auto counties = cv::bench::us_counties();
    cv::bench::write_reports_db(dir + "/indexed/reports/reports.mdb", counties, true);
    cv::bench::write_reports_db(dir + "/plain/reports/reports.mdb", counties, false);
    cv::bench::write_big_option_file(dir + "/big.opt", dir, counties);
    write_data_dir(dir + "/data");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_fixture: %s\n", e.what());
    return 1;
  }
  return 0;
}
