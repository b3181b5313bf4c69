// Edits made through the input-file dialogs reach the option file: the
// allocation list is rewritten with its labels and the optional output files
// appear in /RUNFILES/, the NET file included.
#include <fstream>
#include <memory>
#include <sstream>

#include "dialogs/inputs/frmoptout.h"
#include "dialogs/inputs/geoalloc.h"
#include "input_fixture.h"
#include "state/option_writer.h"

namespace cv::test {
namespace {

std::vector<std::string> crlf_lines(const std::string& path) {
  // Binary mode keeps the carriage returns, so a line ended by a bare line feed is not split and
  // fails the comparison.
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string all = ss.str();
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find("\r\n", at);
    // A last line without an ending is kept: "a\r\nb" gives "a" and "b". The next start then lies
    // past the end, which stops the loop.
    if (end == std::string::npos) end = all.size();
    lines.push_back(all.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The body of the packet named header, without its header and /END/.
std::vector<std::string> packet(const std::vector<std::string>& lines, const std::string& header) {
  std::vector<std::string> body;
  bool in = false;
  for (const auto& l : lines) {
    // The header must match the whole line. A header that is not found gives an empty body, and a
    // packet without /END/ runs to the end of the file.
    if (l == header) {
      in = true;
    } else if (in && l == "/END/") {
      break;
    } else if (in) {
      body.push_back(l);
    }
  }
  return body;
}

TEST_F(InputDialogTest, DialogEditsAreWrittenIntoTheSavedOptionFile) {
  // The stream is a temporary, so the file is written out and closed when this statement ends,
  // before anything reads it.
  std::ofstream(root + "/Out/scen.opt", std::ios::binary)
      << "/RUNFILES/\r\nALLOC XREF         : old.xrf\r\n/END/\r\n"
      << "/ALLOC FILES/\r\nCensus population  :" << data("ALLOCATE/CA_POP.ALO") << "\r\n/END/\r\n"
      << "/UNKNOWN/\r\nkept as it was\r\n/END/\r\n";
  s.opt_dir = s.out_opt_dir = root + "/Out";
  // Source and target share a folder but not a name, so the saved file can be compared without the
  // source being overwritten.
  s.opt_file = "scen.opt";
  s.out_opt_file = "new.opt";
  // The scenario is filled by hand to match scen.opt, as the test does not load that file.
  s.alloc_files.add(
      std::make_shared<AllocCls>(AllocCls{"Census population  :", data("ALLOCATE/CA_POP.ALO")}),
      data("ALLOCATE/CA_POP.ALO"));
  copy_alloc_list(s.alloc_files, s.alloc_files_work);
  s.run_files[0] = data("ALLOCATE/ca_xref.xrf");

  geoalloc alloc(sv, chooser);
  alloc.open_dialog();
  // The chooser supplies just a path; the label expected in front of it must come from the
  // program.
  chooser.setNextFileName(data("ALLOCATE/ca_farms.alo"));
  click(&alloc, "cmdAddDel0");
  QTest::mouseClick(alloc.ok_button(), Qt::LeftButton);

  frmoptout out(sv, chooser);
  out.open_dialog();
  chooser.setNextFileName(root + "/Out/run.qsf");
  click(&out, "cmdChange0");
  // The mixed case has to reach the saved file unchanged.
  chooser.setNextFileName(root + "/Out/Run.NET");
  click(&out, "cmdChange1");
  QTest::mouseClick(out.ok_button(), Qt::LeftButton);

  ASSERT_TRUE(write_option_file(s, host)) << testing::PrintToString(texts());
  auto lines = crlf_lines(root + "/Out/new.opt");
  EXPECT_EQ(packet(lines, "/ALLOC FILES/"),
            (std::vector<std::string>{"Census population  :" + data("ALLOCATE/CA_POP.ALO"),
                                      "Havested Cropland  :" + data("ALLOCATE/ca_farms.alo")}));
  auto runfiles = packet(lines, "/RUNFILES/");
  // Must hold before the lines are indexed. Nine lines are expected although the test sets just
  // entries 0, 7 and 8.
  ASSERT_EQ(runfiles.size(), 9u);
  // Replaces the old.xrf that the source file names.
  EXPECT_EQ(runfiles[0], "ALLOC XREF         : " + data("ALLOCATE/ca_xref.xrf"));
  EXPECT_EQ(runfiles[7], "QSF3 AMS           : " + root + "/Out/run.qsf");
  EXPECT_EQ(runfiles[8], "NET REPORT         : " + root + "/Out/Run.NET");
  // The test puts this text nowhere but in scen.opt, so the writer must have carried it over from
  // there.
  EXPECT_EQ(packet(lines, "/UNKNOWN/"), std::vector<std::string>{"kept as it was"});
}

}  // namespace
}  // namespace cv::test
