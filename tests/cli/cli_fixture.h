// Running the built cv-opt on hand-made option files: a scratch directory,
// whole-file helpers, a SQLite reports database with the lookup tables, and
// a runner that captures the exit status, stdout and stderr.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "state/test_files.h"

namespace cv::cli_test {

using test::crlf;
using test::read_file;
using test::ScratchDir;
using test::write_file;

bool exists(const std::string& path);
// The lines of a CR LF file, without their line ends.
std::vector<std::string> crlf_lines(const std::string& bytes);

struct CountyRow {
  std::string fips, county;
};
struct EquipmentRow {
  std::string scc, equip, classification, engine_type;
};
// Creates a SQLite reports database with the tables Counties and
// Equipment Types.
void make_reports_db(const std::string& path, const std::vector<CountyRow>& counties,
                     const std::vector<EquipmentRow>& equipment);

struct RunResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out, err;
};

// Runs cv-opt with args in dir; env entries are set (an empty value unsets).
// stdin_text is given on standard input.
RunResult run_cv_opt(const std::vector<std::string>& args, const std::string& dir,
                     const std::map<std::string, std::string>& env = {},
                     const std::string& stdin_text = "");

}  // namespace cv::cli_test
