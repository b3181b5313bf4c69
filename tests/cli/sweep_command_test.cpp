// cv-opt sweep: one option file per combination, each merge-saved from BASE
// with its own message and output file names, the list for cv-opt batch,
// and invalid values refused before anything is written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cv_opt_fixture.h"
#include "support/demo_layout.h"

namespace cv::cli_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fsys = std::filesystem;

// Builds on the base scenario: sweep() runs the command with one --vary per entry, and the tests
// then read the written files back from out_dir or check that it was not created.
class SweepTest : public CvOptTest {
 protected:
  void SetUp() override {
    // The override hides the base class's set-up, so it must be called here.
    CvOptTest::SetUp();
    // Only the path is made. The command has to create the directory itself, and the refusal tests
    // rely on its absence.
    out_dir = dir.file("sweep");
  }

  RunResult sweep(std::vector<std::string> varies) {
    std::vector<std::string> args{"sweep", opt, "--out-dir", out_dir};
    // An entry such as "season_no=0,2" becomes the two arguments --vary and season_no=0,2, in the
    // order given.
    for (auto& v : varies) args.insert(args.end(), {"--vary", v});
    return run_cv_opt(args, dir.path());
  }

  // The lines of a written file outside its first line and the packets named.
  static std::vector<std::string> outside(std::vector<std::string> lines,
                                          const std::vector<std::string>& packets) {
    std::vector<std::string> kept;
    bool in = false;
    // Starting at 1 skips the first line, and an empty file gives an empty result.
    for (size_t i = 1; i < lines.size(); ++i) {
      for (const auto& p : packets) in = in || lines[i] == p;
      // The order of these three steps matters. The header sets the state before the line is kept,
      // and /END/ clears it afterwards, so a named packet is dropped with both its ends while the
      // /END/ of other packets stays.
      if (!in) kept.push_back(lines[i]);
      if (in && lines[i] == "/END/") in = false;
    }
    return kept;
  }

  std::string out_dir;
};

TEST_F(SweepTest, WritesOneFilePerCombinationByMergeSaveWithItsOwnRunFiles) {
  RunResult r = sweep({"episode_year=2021,2022", "season_no=0,2"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Two years times two seasons make four files. The values follow the base name in the order of
  // the --vary options, and the last one changes fastest.
  const std::vector<std::string> names = {"base_2021_0.opt", "base_2021_2.opt", "base_2022_0.opt",
                                          "base_2022_2.opt"};
  std::string listed;
  for (const auto& n : names) listed += out_dir + "/" + n + "\n";
  EXPECT_EQ(r.out, listed);
  // The list file holds the same full paths as stdout, one per line, so it can be passed to the
  // batch command as it is.
  EXPECT_EQ(read_file(out_dir + "/batch.list"), listed);

  std::vector<std::string> base = crlf_lines(read_file(opt));
  std::vector<std::string> lines = crlf_lines(read_file(out_dir + "/base_2022_0.opt"));
  EXPECT_THAT(lines, ::testing::Contains("Year of episode    : 2022"));
  EXPECT_THAT(lines, ::testing::Contains("Season of year     : Winter"));
  // The run files take the variant's own name, which keeps the variants from overwriting each
  // other's results.
  EXPECT_THAT(lines, ::testing::Contains("MESSAGE            : " + out_dir + "/base_2022_0.MSG"));
  EXPECT_THAT(lines, ::testing::Contains("OUTPUT DATA        : " + out_dir + "/base_2022_0.OUT"));
  // Everything else is BASE's, byte for byte: the title with its accent,
  // the packet of another program, the free text.
  const std::vector<std::string> rewritten = {"/PERIOD/", "/RUNFILES/", "/SOURCE CATEGORY/",
                                              "/DETERIORATE FILES/", "/STAGE II/"};
  // The same packets are cut from both files, so equality covers the order and content of the
  // rest. The list also names packets that were not varied, because the save writes those anew.
  EXPECT_EQ(outside(lines, rewritten), outside(base, rewritten));
}

TEST_F(SweepTest, ARegionListIsJoinedWithPlus) {
  // A comma separates values and a plus joins regions within one value, so this gives two files:
  // one for 06037 and one for two regions. The plus becomes a hyphen in the file name.
  RunResult r = sweep({"regions=06037,06075+32003"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string second = read_file(out_dir + "/base_06075-32003.opt");
  EXPECT_THAT(second, HasSubstr(": 06075\r\n"));
  EXPECT_THAT(second, HasSubstr(": 32003\r\n"));
  // The other variant's region must not leak into this file.
  EXPECT_THAT(read_file(out_dir + "/base_06037.opt"), Not(HasSubstr(": 06075\r\n")));
}

struct BadValue {
  const char* name;
  std::vector<std::string> varies;
  // A part of the message to be found in stderr, so a case may give as little as the key.
  const char* says;
};

class SweepRefuses : public SweepTest, public ::testing::WithParamInterface<BadValue> {};

TEST_P(SweepRefuses, BeforeAnythingIsWrittenWithTheKeyNamed) {
  RunResult r = sweep(GetParam().varies);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr(GetParam().says));
  // Several cases put a good value before the bad one, as 40 before 500, so an absent directory
  // shows that the values are checked before the first file is written.
  EXPECT_FALSE(fsys::exists(out_dir)) << "something was written";
}

// The ranges are not the whole check: 99 lies within -40 to 120 but is refused as a minimum above
// the maximum. 1e999 overflows a double and is still reported as outside its range, not as no
// number.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepRefuses,
    ::testing::Values(
        BadValue{"OutOfRange",
                 {"episode_year=2021", "mintempstr=40,500"},
                 "--vary mintempstr: 500 is outside -40 to 120"},
        BadValue{"NotANumber", {"fulrvpstr=9,nine"}, "--vary fulrvpstr: nine is not a number"},
        // Texts a C number parser takes but the Options dialog refuses.
        BadValue{"HexNumber", {"pcoxygenstr=0x4"}, "--vary pcoxygenstr: 0x4 is not a number"},
        BadValue{"Infinity", {"stage2str=inf"}, "--vary stage2str: inf is not a number"},
        BadValue{"HugeNumber", {"fulrvpstr=1e999"}, "--vary fulrvpstr: 1e999 is outside 6 to 16"},
        BadValue{
            "AboveTheMaximum", {"mintempstr=99"}, "--vary mintempstr: the minimum 99 is above"},
        BadValue{"SeasonOutOfRange", {"season_no=1,7"}, "season_no"},
        BadValue{"YearOutOfRange",
                 {"episode_year=1900"},
                 "--vary episode_year: 1900 is not a year from 1970 to 2050"},
        BadValue{
            "NotAWholeNumber", {"period_type=x"}, "--vary period_type: x is not a whole number"},
        BadValue{"RunFiles", {"run_files=x"}, "--vary run_files: cannot be varied"},
        BadValue{"UnknownKey", {"nosuch=1"}, "--vary nosuch: cannot be varied"},
        BadValue{"ValueTwice", {"season_no=1,1"}, "--vary season_no: the value 1 is given twice"},
        BadValue{"NoValue", {"season_no"}, "--vary needs KEY=V1,V2,...: season_no"}),
    [](const auto& info) { return std::string(info.param.name); });

#ifdef DEMO_MODEL_EXE
// Runs the sweep's list through the batch command: two years times two minimum temperatures give
// four runs, carried out as up to four jobs at once.
TEST(SweepAndBatch, TheVariantsOfTheDemoRunAsOneBatchEachIntoItsOwnFiles) {
  ScratchDir scratch;
  const std::string demo = scratch.file("demo");
  ASSERT_TRUE(test::lay_out_demo(demo));
  const std::string sweep_dir = demo + "/model/sweep";
  RunResult s = run_cv_opt({"sweep", demo + "/model/demo.opt", "--out-dir", sweep_dir, "--vary",
                            "episode_year=2025,2026", "--vary", "mintempstr=55,65"},
                           demo);
  ASSERT_EQ(s.status, 0) << s.err;
  RunResult b = run_cv_opt({"batch", "--list", sweep_dir + "/batch.list", "--home", demo, "--jobs",
                            "4", "--report", scratch.file("r.csv")},
                           demo, {{"CV_DEMO_MODEL_SECONDS", "0.1"}});
  EXPECT_EQ(b.status, 0) << b.err << b.out;
  // None up to date means that all four really ran.
  EXPECT_THAT(b.out, HasSubstr("4 done, 0 up to date, 0 failed"));
  for (const char* n : {"demo_2025_55", "demo_2025_65", "demo_2026_55", "demo_2026_65"}) {
    // file_size throws when the file is missing, so this fails for an absent file as well as for
    // an empty one.
    EXPECT_GT(fsys::file_size(sweep_dir + "/" + n + ".MSG"), 0u) << n;
    EXPECT_GT(fsys::file_size(sweep_dir + "/" + n + ".OUT"), 0u) << n;
  }
}
#endif

}  // namespace
}  // namespace cv::cli_test
