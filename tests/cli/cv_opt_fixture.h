// A model directory with a hand-made option file and a reports database,
// shared by the cv-opt tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "support/sample_option_lines.h"

namespace cv::cli_test {

using nlohmann::json;

// The lines of a complete option file in the form the writer gives it, so
// that a save with nothing changed gives it back below its first line.
// Windows-1252: the first title holds e-acute (0xE9).
inline std::vector<std::string> base_lines(const std::string& model_dir) {
  // The lines carry no line ends; write_opt adds them through crlf.
  std::vector<std::string> lines = {
      "Written by Calvane interface at 01/01/99 10:00:00",
      "Free text before the packets",
  };
  // The t ends the hex escape, since it is no hex digit; a letter from a to f there would be read
  // as part of the number. The returned vector lives until the loop ends, so its lines can be
  // moved out.
  for (auto& l : test::sample_options_packet("Test run \xE9t\xE9", "SECOND TITLE"))
    lines.push_back(std::move(l));
  // Each label is padded to 19 characters, with the colon as the 20th. Some values follow it at
  // once and others after a blank, and empty fields keep their trailing blank. Spacing and
  // spelling are part of the data, because a save has to give the same lines back. The packet /MY
  // OWN PACKET/ and the free text at both ends cover content that must be carried along unchanged.
  const std::vector<std::string> rest = {
      "/PERIOD/",
      "Period type        : Seasonal",
      "Summation type     : Typical day",
      "Year of episode    : 2020",
      "Season of year     : Autumn",
      "Month of year      : ",
      "Weekday or weekend : Weekend",
      "/END/",
      "/REGION/",
      "Region Level       : COUNTY",
      "Los Angeles CA     : 06037",
      "San Francisco CA   : 06075",
      "/END/",
      "/SOURCE CATEGORY/",
      "                   :2270002000",
      "/END/",
      "/ALLOC FILES/",
      "Contruction empl.  :" + model_dir + "/data/allocate/ca_const.alo",
      "/END/",
      "/POP FILES/",
      "Population File    :" + model_dir + "/data/pop/ca.pop",
      "/END/",
      "/GROWTH FILES/",
      "Growth FILE        : " + model_dir + "/data/growth/nation.grw",
      "/END/",
      "/EMFAC FILES/",
      "THC exhaust        : " + model_dir + "/data/emsfac/exhthc.emf",
      "BSFC               : " + model_dir + "/data/emsfac/bsfc.emf",
      "/END/",
      "/MY OWN PACKET/",
      "Anything at all    : Kept As Is",
      "/END/",
      "/RUNFILES/",
      "ALLOC XREF         : " + model_dir + "/data/allocate/allocate.xrf",
      "ACTIVITY           : " + model_dir + "/data/activity/activity.dat",
      "TECHNOLOGY         : " + model_dir + "/data/tech/tech.dat",
      "SEASONALITY        : " + model_dir + "/data/season/season.dat",
      "REGIONS            : " + model_dir + "/data/season/season.def",
      "MESSAGE            : " + model_dir + "/outputs/run.msg",
      "OUTPUT DATA        : " + model_dir + "/outputs/run.out",
      "QSF3 AMS           : ",
      "/END/",
      "/STAGE II/",
      "Control Factor     : 25",
      "/END/",
      "Free text after the packets",
  };
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

// The lines with the packet named header (through its /END/) replaced.
inline std::vector<std::string> replace_packet(std::vector<std::string> lines,
                                               const std::string& header,
                                               const std::vector<std::string>& packet) {
  // Looks for a line equal to header, slashes included, and replaces the first such packet only.
  // The new packet must bring its own header and /END/ line; an empty one removes the packet.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != header) continue;
    size_t end = i;
    while (end < lines.size() && lines[end] != "/END/") ++end;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i),
                lines.begin() + static_cast<std::ptrdiff_t>(std::min(end + 1, lines.size())));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), packet.begin(), packet.end());
    return lines;
  }
  // Marks the test as failed but goes on with the lines unchanged, as the ASSERT macros cannot be
  // used in a function that returns a value.
  ADD_FAILURE() << "no packet " << header;
  return lines;
}

// Each test starts from the same option file and database in a scratch directory of its own, then
// changes the file through write_opt or reads it through show_json.
class CvOptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model = dir.file("model");
    opt = model + "/base.opt";
    // Creating model/reports also creates the model directory, in which base.opt is written
    // afterwards. The rows cover the two counties and the source category of base_lines; Nevada,
    // Clark and Lawn Mowers are known to the database but not used by that file.
    make_reports_db(model + "/reports/reports.mdb",
                    {{"06000", "The State of California"},
                     {"06037", "Los Angeles"},
                     {"06075", "San Francisco"},
                     {"32000", "The State of Nevada"},
                     {"32003", "Clark"}},
                    {{"2270002000", "All Construction", "Construction", "Diesel"},
                     {"2265004010", "Lawn Mowers", "Lawn and Garden", "4-Stroke"}});
    write_opt(base_lines(model));
  }

  // Replaces the whole option file; the lines are given without line ends.
  void write_opt(const std::vector<std::string>& lines) { write_file(opt, crlf(lines)); }

  // cv-opt show --json on the option file; fails the test unless it exits 0
  // with one JSON object.
  json show_json(const std::vector<std::string>& extra = {},
                 const std::map<std::string, std::string>& env = {}) {
    // Extra arguments go after --json, so a test can add options but not change the file shown.
    std::vector<std::string> args{"show", opt, "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult r = run_cv_opt(args, dir.path(), env);
    EXPECT_EQ(r.status, 0) << r.err;
    // Bad JSON gives a discarded value and no exception, so the check below fails with the printed
    // text. The caller still gets that value and carries on.
    json j = json::parse(r.out, nullptr, false);
    EXPECT_TRUE(j.is_object()) << r.out;
    return j;
  }

  ScratchDir dir;
  std::string model, opt;
};

}  // namespace cv::cli_test
