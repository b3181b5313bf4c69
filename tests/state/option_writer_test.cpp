/*
 * Feeds templates to write_option_file and compares the bytes of the option file it produces. A
 * fixture points a Scenario at a scratch folder, a test or parameter case sets the scenario's
 * fields, and the writer then copies the template, replacing or dropping the packets the scenario
 * owns and appending missing ones. The parameter suites cover the merge, the text of single
 * packets and the letter case of file names. The later tests mostly make the target or the
 * template fail and check the error number, the log line, the message and what is left on disk.
 */
#include "state/option_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include "base/errors.h"
#include "platform/replace_file.h"
#include "state/scenario.h"
#include "state/test_files.h"
#include "support/child_process.h"
#include "support/recording_host.h"

namespace cv {
namespace {

using test::crlf;
using test::read_file;
using test::RecordingHost;
using test::ScratchDir;
using test::write_file;

// The stamp that the preset clock of RecordingHost gives. The suites below compare whole files, so
// a change to that clock or to the date layout breaks them. The text is 50 characters long, so it
// alone exceeds the 10-byte limit used in the full disk test.
const std::string first_line = "Written by Calvane interface at 12/24/2026 9:30 AM";
// What the writer adds at the end when the template holds no /STAGE II/ packet and the scenario
// leaves stage two inactive. Even an empty template ends up with it.
const std::string stage2_zero = crlf({"/STAGE II/", "Control Factor     : 0", "/END/"});

// Template and target share one folder but have different names, because the writer refuses a
// target that resolves to the template itself.
class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.opt_dir = dir.path();
    s.opt_file = "base.opt";
    s.out_opt_dir = dir.path();
    s.out_opt_file = "out.opt";
  }
  // Writes the template, runs the writer and returns the target's bytes.
  std::string write(const std::string& templ) {
    // The scenario must be filled in before this point, as the writer reads it during the call.
    // The result is stored in the fixture and not checked here, so a test has to assert on it
    // itself.
    write_file(dir.file("base.opt"), templ);
    result = write_option_file(s, host);
    return read_file(dir.file("out.opt"));
  }

  ScratchDir dir;
  Scenario s;
  RecordingHost host;
  WriteResult result;
};

// ------------------------------------------------------------- the merge

struct MergeCase {
  const char* name;
  // May be null, which runs the writer on the default scenario: nothing marked changed, no sources
  // active, stage two inactive.
  std::function<void(Scenario&)> setup;
  std::string templ;
  std::string expected;  // after the first line
};

class MergeCases : public WriterTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeCases, CopiesTheTemplateAndRewritesOwnedPackets) {
  // Calling an empty std::function throws, so cases with a null setup have to be passed over.
  if (GetParam().setup) GetParam().setup(s);
  std::string out = write(GetParam().templ);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(out, first_line + "\r\n" + GetParam().expected);
  // A save that succeeds shows no message, so a stray one fails the case even when the bytes
  // agree.
  EXPECT_TRUE(host.messages.empty());
}

// Labels are padded to 19 characters and followed by a colon and a blank. A field without a value
// still gets its line, so several of these strings end in a blank that must not be trimmed.
const std::string options_packet_text = crlf(
    {"/OPTIONS/", "Title 1            : T1", "Title 2            : ", "Fuel RVP for gas   : 9.0",
     "Oxygen Weight %    : ", "Gas sulfur %       : ", "Diesel sulfur %    : ",
     "CNG/LPG sulfur %   : ", "Minimum temper. (F): 60", "Maximum temper. (F): 84",
     "Average temper. (F): ", "Altitude of region : LOW", "/END/"});

// Fills five fields and leaves the others empty, which gives the lines of options_packet_text.
// Setting options_changed is left to the caller.
void options_values(Scenario& s) {
  s.title1str = "T1";
  s.fulrvpstr = "9.0";
  s.mintempstr = "60";
  s.maxtempstr = "84";
  s.altitudestr = "LOW";
}

// The cases pin down what ends a skipped packet as well as what starts one. In the first /STAGE
// II/ case the indented /END/ does not end the packet, so the old factor 10 is skipped too; /end/
// with text after it does, and copying resumes at "next". Where no end marker follows, the rest of
// the template goes with the packet, as the line "lost" shows. Packets not marked changed keep
// their odd spacing and line ends.
INSTANTIATE_TEST_SUITE_P(
    Writer, MergeCases,
    ::testing::Values(
        MergeCase{"NoKnownPacketIsCopiedThenStageTwoAppended", nullptr,
                  "free text\r\n/OTHER/\r\nx : 1\r\n/END/\r\n",
                  "free text\r\n/OTHER/\r\nx : 1\r\n/END/\r\n" + stage2_zero},
        MergeCase{"OldWrittenByLinesAreDropped", nullptr,
                  "Written by Calvane interface at 1/1/1996\r\nkeep\r\n"
                  "xx Written by Calvane interface at 2/2/1997\r\n"
                  "written by calvane interface at (other case stays)\r\n",
                  "keep\r\nwritten by calvane interface at (other case stays)\r\n" + stage2_zero},
        MergeCase{"UnchangedPacketsAreCopiedByteForByte", nullptr,
                  "  /options/ old\r\nTitle 1            : old title  \n/end/\r\n"
                  "/PERIOD/\r\nPeriod type        : Annual\r\n/END/\r\n",
                  "  /options/ old\r\nTitle 1            : old title  \n/end/\r\n"
                  "/PERIOD/\r\nPeriod type        : Annual\r\n/END/\r\n" +
                      stage2_zero},
        MergeCase{
            "ChangedPacketIsFoundRegardlessOfCaseAndLeadingBlanks",
            [](Scenario& s) {
              // Without this flag the old packet would be copied as it is. With it, the indented
              // lower-case header and the words after it are replaced as well, by the standard
              // /OPTIONS/ line, while "before" and "after" keep their places around the new
              // packet.
              s.options_changed = true;
              options_values(s);
            },
            "before\r\n  /options/ and more\r\nTitle 1            : old\r\n/END/\r\nafter\r\n",
            "before\r\n" + options_packet_text + "after\r\n" + stage2_zero},
        MergeCase{"SlashInSecondPlaceIsACandidateButMustStartTheName",
                  [](Scenario& s) { s.options_changed = true; }, "x/OPTIONS/\r\n\"/OPTIONS/\r\n",
                  "x/OPTIONS/\r\n\"/OPTIONS/\r\n" + stage2_zero},
        MergeCase{"SkipEndsOnlyAtAnEndMarkerAtTheStartOfALine",
                  [](Scenario& s) { s.stage2_active = true, s.stage2str = "40"; },
                  "/STAGE II/\r\n  /END/\r\nControl Factor     : 10\r\n/end/ trailing\r\nnext\r\n",
                  crlf({"/STAGE II/", "Control Factor     : 40", "/END/", "next"})},
        MergeCase{"PacketWithoutEndIsSkippedToTheEndOfTheTemplate",
                  [](Scenario& s) { s.stage2_active = true, s.stage2str = "40"; },
                  "top\r\n/STAGE II/\r\nControl Factor     : 10\r\nlost\r\n",
                  crlf({"top", "/STAGE II/", "Control Factor     : 40", "/END/"})},
        MergeCase{"SourcesInactiveAndNoDeteriorationDropTheirPackets", nullptr,
                  "/SOURCE CATEGORY/\r\n                   :2260001010\r\n/END/\r\n"
                  "/DETERIORATE FILES/\r\nBSFC               : a.det\r\n/END/\r\nend\r\n",
                  "end\r\n" + stage2_zero},
        MergeCase{"MissingPacketsAreAppendedInOrder",
                  [](Scenario& s) {
                    // The template has none of the three packets, so they are appended in a fixed
                    // order: deterioration, sources, stage two. Index 4 selects the BSFC label,
                    // and the entries left empty produce no line.
                    s.has_deter = true;
                    s.deter_files[4] = "b.det";
                    s.has_sources = true;
                    // has_sources alone is not enough: the case after this one sets just that flag
                    // and gets no source packet.
                    s.sources_active = true;
                    s.sources.push_back({"2260001010", "x"});
                  },
                  "only\r\n",
                  crlf({"only", "/DETERIORATE FILES/", "BSFC               : b.det", "/END/",
                        "/SOURCE CATEGORY/", "                   :2260001010", "/END/"}) +
                      stage2_zero},
        MergeCase{"SourcesAppendedOnlyWhenActive", [](Scenario& s) { s.has_sources = true; },
                  "only\r\n", "only\r\n" + stage2_zero},
        MergeCase{"LineEndsAreKeptAndALastLineGetsOneBeforeAppendedLines", nullptr,
                  "lf only\ncr lf\r\nlone cr\rin the middle\nlast without end",
                  "lf only\ncr lf\r\nlone cr\rin the middle\nlast without end\r\n" + stage2_zero},
        MergeCase{"LastLineWithoutEndStaysWithoutWhenNothingFollows",
                  [](Scenario& s) { s.stage2_active = true, s.stage2str = "5"; },
                  "/STAGE II/\r\n/END/\r\nlast",
                  crlf({"/STAGE II/", "Control Factor     : 5", "/END/"}) + "last"},
        MergeCase{
            "HighBytesAndControlCharactersPassThrough", nullptr,
            std::string("caf\xe9\t\x01 \x9f\r\n", 11) + std::string("\0nul\r\n", 6),
            std::string("caf\xe9\t\x01 \x9f\r\n", 11) + std::string("\0nul\r\n", 6) + stage2_zero}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------- packet contents

struct PacketCase {
  const char* name;
  // Goes into the template as the header line, and is compared with /STAGE II/ to decide whether a
  // second packet is needed.
  const char* header;
  // Must not be null, as the test calls it without a check. A case with nothing to set passes an
  // empty lambda.
  std::function<void(Scenario&)> setup;
  std::vector<std::string> expected;
};

class PacketCases : public WriterTest, public ::testing::WithParamInterface<PacketCase> {};

TEST_P(PacketCases, WritesTheTabledLines) {
  // These flags can be set for each case alike, because a changed packet is rewritten only where
  // its header stands in the template. A changed flag does not cause a missing packet to be
  // appended.
  s.options_changed = s.period_changed = s.region_changed = s.alloc_changed = true;
  s.pop_changed = s.growth_changed = s.emfac_changed = true;
  // Set before the case's own setup runs, so that a case can override them, as the one for
  // inactive stage two does.
  s.stage2_active = true;
  s.stage2str = "1";
  GetParam().setup(s);
  // A /STAGE II/ packet follows so that nothing else is appended.
  bool stage2 = std::string(GetParam().header) == "/STAGE II/";
  // The added /STAGE II/ header has no end marker. The writer skips to the end of the template and
  // writes the packet with factor 1, which is why a complete three-line packet is expected below.
  std::string out = write(std::string(GetParam().header) + "\r\nold body\r\n/END/\r\n" +
                          (stage2 ? "" : "/STAGE II/\r\n"));
  ASSERT_TRUE(result.ok);
  std::string expected = first_line + "\r\n" + crlf(GetParam().expected);
  if (!stage2) expected += crlf({"/STAGE II/", "Control Factor     : 1", "/END/"});
  EXPECT_EQ(out, expected);
}

// The state name is California whatever the county, even for the Virginia entry below. It does not
// show in the output, because a county's label is built from the county name and the abbreviation.
RegionCls county(const char* code, const char* name, const char* abbr) {
  RegionCls r;
  r.code = code;
  r.county = name;
  r.abbr = abbr;
  r.statename = "California";
  return r;
}

// A state entry carries asterisks in place of a county. The writer labels it with the state name,
// preceded by "All " at the county level and alone at the state and US TOTAL levels.
RegionCls state(const char* code, const char* name, const char* abbr) {
  RegionCls r;
  r.code = code;
  r.statename = name;
  r.abbr = abbr;
  r.county = "*****";
  r.isState = true;
  return r;
}

void add_region(Scenario& s, RegionCls r) {
  // The code is copied first because r is moved from in the next statement. Function arguments
  // have no fixed order of evaluation, so reading r.code there could find an emptied string.
  std::string code = r.code;
  s.regions.add(std::make_shared<RegionCls>(std::move(r)), code);
}

// The file name also serves as the key in the list. The descriptor is kept as given, colon and
// blanks included, since the writer puts the file directly behind it.
void add_file(AllocList& list, const char* descriptor, const char* file) {
  list.add(std::make_shared<AllocCls>(AllocCls{descriptor, file}), file);
}

INSTANTIATE_TEST_SUITE_P(
    Writer, PacketCases,
    ::testing::Values(
        PacketCase{"Options",
                   "/OPTIONS/",
                   [](Scenario& s) {
                     options_values(s);
                     // The blanks around the title survive: one from the label and one of its own
                     // stand before "Mixed", and the last one ends the line.
                     s.title2str = " Mixed Case kept ";
                   },
                   {"/OPTIONS/", "Title 1            : T1",
                    "Title 2            :  Mixed Case kept ", "Fuel RVP for gas   : 9.0",
                    "Oxygen Weight %    : ", "Gas sulfur %       : ", "Diesel sulfur %    : ",
                    "CNG/LPG sulfur %   : ", "Minimum temper. (F): 60", "Maximum temper. (F): 84",
                    "Average temper. (F): ", "Altitude of region : LOW", "/END/"}},
        PacketCase{
            "PeriodSeasonal",
            "/PERIOD/",
            [](Scenario& s) {
              // Type 2 is seasonal, so season 3 is written as Autumn and the month stays empty
              // although month_no is 7. Summation type 1 gives "Period total" and day type 1 gives
              // "Weekend".
              s.period_type = 2;
              s.sum_type = 1;
              s.episode_year = "1996";
              s.season_no = 3;
              s.month_no = 7;
              s.day_type = 1;
            },
            {"/PERIOD/", "Period type        : Seasonal", "Summation type     : Period total",
             "Year of episode    : 1996", "Season of year     : Autumn",
             "Month of year      : ", "Weekday or weekend : Weekend", "/END/"}},
        PacketCase{"PeriodMonthly",
                   "/PERIOD/",
                   [](Scenario& s) {
                     // Months count from zero, so 11 is December. Here the season stays empty in
                     // spite of season_no, the reverse of the seasonal case.
                     s.period_type = 1;
                     s.month_no = 11;
                     s.season_no = 1;
                   },
                   {"/PERIOD/", "Period type        : Monthly", "Summation type     : Typical day",
                    "Year of episode    : ", "Season of year     : ",
                    "Month of year      : December", "Weekday or weekend : Weekday", "/END/"}},
        PacketCase{"RegionCounty",
                   "/REGION/",
                   [](Scenario& s) {
                     // At level 2 a label is the county name cut to 16 characters, a blank and the
                     // abbreviation, padded to 19. "Colonial Heights City" becomes "Colonial
                     // Heights VA", which is exactly 19 long, while "Los Angeles CA" has 14
                     // characters and gets five blanks.
                     s.region_level = 2;
                     add_region(s, state("06000", "California", "CA"));
                     add_region(s, county("06037", "Los Angeles", "CA"));
                     add_region(s, county("51595", "Colonial Heights City", "VA"));
                   },
                   {"/REGION/", "Region Level       : COUNTY", "All California     : 06000",
                    "Los Angeles CA     : 06037", "Colonial Heights VA: 51595", "/END/"}},
        PacketCase{"RegionState",
                   "/REGION/",
                   [](Scenario& s) {
                     s.region_level = 1;
                     add_region(s, state("06000", "California", "CA"));
                     add_region(s, state("11000", "Washington DC", "DC"));
                   },
                   {"/REGION/", "Region Level       : STATE", "California         : 06000",
                    "Washington DC      : 11000", "/END/"}},
        PacketCase{
            "RegionNationWithAStateEntry",
            "/REGION/",
            [](Scenario& s) {
              // The US TOTAL level does not suppress the list: a state left in it is still
              // written, without "All ".
              s.region_level = 3;
              add_region(s, state("06000", "California", "CA"));
            },
            {"/REGION/", "Region Level       : US TOTAL", "California         : 06000", "/END/"}},
        PacketCase{"RegionFiftyStatesEmpty",
                   "/REGION/",
                   [](Scenario& s) { s.region_level = 0; },
                   {"/REGION/", "Region Level       : 50STATE", "/END/"}},
        PacketCase{"SourcesActiveWithoutEntries",
                   "/SOURCE CATEGORY/",
                   [](Scenario& s) { s.sources_active = true; },
                   {"/SOURCE CATEGORY/", "/END/"}},
        PacketCase{"Sources",
                   "/SOURCE CATEGORY/",
                   [](Scenario& s) {
                     s.sources_active = true;
                     // Only the codes reach the file, each behind a blank label and a colon with
                     // no blank after it. The second members "a" and "b" are not written.
                     s.sources = {{"2260001010", "a"}, {"2270002003", "b"}};
                   },
                   {"/SOURCE CATEGORY/", "                   :2260001010",
                    "                   :2270002003", "/END/"}},
        PacketCase{"AllocDescriptorIsFollowedDirectlyByTheFile",
                   "/ALLOC FILES/",
                   [](Scenario& s) {
                     // The descriptor brings its own colon. With an empty descriptor the line is
                     // just the file name.
                     add_file(s.alloc_files, "Contruction empl.  :", "/data/ALLOCATE/CA_const.alo");
                     add_file(s.alloc_files, "", "bare.alo");
                   },
                   {"/ALLOC FILES/", "Contruction empl.  :/data/ALLOCATE/CA_const.alo", "bare.alo",
                    "/END/"}},
        PacketCase{"PopDescriptorKeepsItsBlank",
                   "/POP FILES/",
                   [](Scenario& s) {
                     // The two descriptors differ only in the final blank, which shows that the
                     // writer neither adds nor trims one.
                     add_file(s.pop_files, "Population File    : ", "/data/POP/CA.pop");
                     add_file(s.pop_files, "Population File    :", "/data/POP/NV.pop");
                   },
                   {"/POP FILES/", "Population File    : /data/POP/CA.pop",
                    "Population File    :/data/POP/NV.pop", "/END/"}},
        PacketCase{"Growth",
                   "/GROWTH FILES/",
                   [](Scenario& s) {
                     s.growth_files = {"growth/A.grw", "b.grw"};
                   },
                   {"/GROWTH FILES/", "Growth FILE        : growth/A.grw",
                    "Growth FILE        : b.grw", "/END/"}},
        PacketCase{"GrowthEmpty", "/GROWTH FILES/", [](Scenario&) {}, {"/GROWTH FILES/", "/END/"}},
        PacketCase{"EmfacOmitsEmptyAndBlankEntries",
                   "/EMFAC FILES/",
                   [](Scenario& s) {
                     // The index picks the label: 0 is THC exhaust, 4 is BSFC, 8 is Diurnal. Entry
                     // 1 holds nothing but blanks and is left out like the empty ones, so no label
                     // appears without a file.
                     s.emfac_files[0] = "emsfac/EXHTHC.EMF";
                     s.emfac_files[1] = "   ";
                     s.emfac_files[4] = "bsfc.emf";
                     s.emfac_files[8] = "diurnal.emf";
                   },
                   {"/EMFAC FILES/", "THC exhaust        : emsfac/EXHTHC.EMF",
                    "BSFC               : bsfc.emf", "Diurnal            : diurnal.emf", "/END/"}},
        PacketCase{"DeteriorationWhenPresent",
                   "/DETERIORATE FILES/",
                   [](Scenario& s) {
                     // Decides whether the packet is written or dropped. With the default value
                     // the merge case above loses its /DETERIORATE FILES/ packet.
                     s.has_deter = true;
                     s.deter_files[2] = "NOX.DET";
                   },
                   {"/DETERIORATE FILES/", "NOX exhaust        : NOX.DET", "/END/"}},
        PacketCase{"RunFilesEightLinesEvenWhenEmpty",
                   "/RUNFILES/",
                   [](Scenario& s) {
                     // Unlike the factor lists, this packet keeps a line for each of its first
                     // eight entries, filled or not. Only the ninth depends on having a value.
                     s.run_files[5] = "/m/Out/Run.MSG";
                     s.run_files[7] = "";
                   },
                   {"/RUNFILES/", "ALLOC XREF         : ", "ACTIVITY           : ",
                    "TECHNOLOGY         : ", "SEASONALITY        : ", "REGIONS            : ",
                    "MESSAGE            : /m/Out/Run.MSG",
                    "OUTPUT DATA        : ", "QSF3 AMS           : ", "/END/"}},
        PacketCase{"RunFilesNinthLineWhenNetReportChosen",
                   "/RUNFILES/",
                   [](Scenario& s) {
                     // Filling the ninth entry, f8, brings out the NET REPORT line. A char plus a
                     // std::string joins text, so the values are "f0", "f1" and so on.
                     for (int i = 0; i < run_file_count; ++i)
                       s.run_files[i] = 'f' + std::to_string(i);
                   },
                   {"/RUNFILES/", "ALLOC XREF         : f0", "ACTIVITY           : f1",
                    "TECHNOLOGY         : f2", "SEASONALITY        : f3", "REGIONS            : f4",
                    "MESSAGE            : f5", "OUTPUT DATA        : f6", "QSF3 AMS           : f7",
                    "NET REPORT         : f8", "/END/"}},
        PacketCase{"StageTwoInactiveWritesZero",
                   "/STAGE II/",
                   [](Scenario& s) {
                     // The flag wins over the value: 30 stays in the scenario, but the file gets
                     // 0.
                     s.stage2_active = false;
                     s.stage2str = "30";
                   },
                   {"/STAGE II/", "Control Factor     : 0", "/END/"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriterTest, EmptyStageTwoValueBecomesZeroInFileAndState) {
  s.stage2_active = true;
  s.stage2str = "";
  std::string out = write("/STAGE II/\r\n/END/\r\n");
  EXPECT_EQ(out, first_line + "\r\n" + stage2_zero);
  // The writer changes the scenario it is given, so the state in memory agrees with the file after
  // the save.
  EXPECT_EQ(s.stage2str, "0");
}

TEST_F(WriterTest, MissingClockGivesTheStandInText) {
  // An empty clock value does not stop the save. The fixed text takes the place of the date, and
  // the rest of the file is written as usual.
  host.now = std::nullopt;
  std::string out = write("");
  EXPECT_EQ(out, "Written by Calvane interface at Problem with Now function\r\n" + stage2_zero);
}

// ---------------------------------------------------------------- letter case

struct CaseModeCase {
  bool case_insensitive;
  std::vector<std::string> expected;
};

class LetterCase : public WriterTest, public ::testing::WithParamInterface<CaseModeCase> {};

TEST_P(LetterCase, FileNamesAreLowerCasedOnlyOnACaseBlindHost) {
  // Taken from the scenario and not probed from the disk, so both modes can be tested on any
  // machine.
  s.case_insensitive_fs = GetParam().case_insensitive;
  s.alloc_changed = s.growth_changed = s.emfac_changed = s.options_changed = true;
  s.title1str = "Mixed TITLE";
  // Only the path may be lower-cased. The capital C of the descriptor has to stay in both modes
  // although both parts end up on one line.
  add_file(s.alloc_files, "Contruction empl.  :", "C:\\DATA\\ALLOCATE\\CA_Const.ALO");
  s.growth_files = {"Growth\\NR.GRW"};
  s.emfac_files[4] = "EmsFac\\BSFC.EMF";
  // No changed flag goes with this: /RUNFILES/ is rewritten whenever the template has its header.
  s.run_files[0] = "Alloc\\XREF.TXT";
  std::string out = write(
      "/ALLOC FILES/\r\n/END/\r\n/GROWTH FILES/\r\n/END/\r\n/EMFAC FILES/\r\n/END/\r\n"
      "/RUNFILES/\r\n/END/\r\n");
  std::string expected = first_line + "\r\n" + crlf(GetParam().expected) + stage2_zero;
  EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Writer, LetterCase,
    ::testing::Values(
        CaseModeCase{
            false,
            {"/ALLOC FILES/", "Contruction empl.  :C:\\DATA\\ALLOCATE\\CA_Const.ALO", "/END/",
             "/GROWTH FILES/", "Growth FILE        : Growth\\NR.GRW", "/END/", "/EMFAC FILES/",
             "BSFC               : EmsFac\\BSFC.EMF", "/END/", "/RUNFILES/",
             "ALLOC XREF         : Alloc\\XREF.TXT", "ACTIVITY           : ",
             "TECHNOLOGY         : ", "SEASONALITY        : ", "REGIONS            : ",
             "MESSAGE            : ", "OUTPUT DATA        : ", "QSF3 AMS           : ", "/END/"}},
        CaseModeCase{
            true,
            {"/ALLOC FILES/", "Contruction empl.  :c:\\data\\allocate\\ca_const.alo", "/END/",
             "/GROWTH FILES/", "Growth FILE        : growth\\nr.grw", "/END/", "/EMFAC FILES/",
             "BSFC               : emsfac\\bsfc.emf", "/END/", "/RUNFILES/",
             "ALLOC XREF         : alloc\\xref.txt", "ACTIVITY           : ",
             "TECHNOLOGY         : ", "SEASONALITY        : ", "REGIONS            : ",
             "MESSAGE            : ", "OUTPUT DATA        : ", "QSF3 AMS           : ", "/END/"}}));

// ------------------------------------------------------------------ failures

TEST_F(WriterTest, TargetThatCannotBeCreatedIsLoggedAndReported) {
  // The folder does not exist, so creating the target fails with error 76. The log line has code
  // 2.3 but names the template, not the target.
  s.out_opt_dir = dir.file("missing");
  write_file(dir.file("base.opt"), "x\r\n");
  result = write_option_file(s, host);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error_number, 76);
  EXPECT_THAT(host.log_lines(), ::testing::ElementsAre("Newoptions code  2.3 base.opt"));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "file error 76");
  EXPECT_EQ(host.messages[0].kind, MsgKind::Plain);
  EXPECT_EQ(host.messages[0].title, "US ZTA CALVANE MODEL");
}

TEST_F(WriterTest, MissingTemplateLeavesNoTarget) {
  // The target can be started but the template cannot be opened, which gives code 2.4 and error
  // 53.
  s.opt_file = "absent.opt";
  result = write_option_file(s, host);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error_number, 53);
  EXPECT_THAT(host.log_lines(), ::testing::ElementsAre("Newoptions code  2.4 absent.opt"));
  EXPECT_THAT(host.message_texts(), ::testing::ElementsAre("file error 53"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.opt")));
  // Counts the entries of the scratch folder. Zero means that no temporary file stays behind
  // either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            0);
}

TEST_F(WriterTest, TemplateIsNeverEmptiedByWritingOntoItself) {
  write_file(dir.file("base.opt"), "precious\r\n");
  // Had the writer opened this target for writing directly, the template would have been truncated
  // before a line of it was read.
  s.out_opt_file = "BASE.OPT";  // resolves to the same file, whatever the case
  result = write_option_file(s, host);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(read_file(dir.file("base.opt")), "precious\r\n");
  EXPECT_THAT(host.message_texts(), ::testing::ElementsAre("file error 75"));
}

TEST_F(WriterTest, TheFileIsWrittenThroughTheDescriptorOfItsCreationNotByName) {
  // A link put under the temporary name after its creation (what a racer in
  // a folder others may write to does) receives nothing, and the target is
  // left as it was.
  write_file(dir.file("base.opt"), "x\r\n");
  write_file(dir.file("out.opt"), "previous\r\n");
  write_file(dir.file("victim"), "victim's\r\n");
  // Constructing the replacement already creates the temporary file, so the unlink below has
  // something to remove. The overload of write_option_file taking this object lets the test step
  // in between creation and writing.
  FileReplacement out(dir.file("out.opt"));
  const std::string temp = out.temp_path();
  ASSERT_EQ(::unlink(temp.c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("victim").c_str(), temp.c_str()), 0);
  result = write_option_file(s, host, out);
  EXPECT_FALSE(result.ok);
  EXPECT_THAT(host.message_texts(), ::testing::ElementsAre("file error 75"));
  EXPECT_EQ(read_file(dir.file("victim")), "victim's\r\n");
  EXPECT_EQ(read_file(dir.file("out.opt")), "previous\r\n");
}

TEST_F(WriterTest, ATargetThatIsALinkIsWrittenIntoTheFileItNames) {
  write_file(dir.file("base.opt"), "x\r\n");
  ::mkdir(dir.file("real").c_str(), 0755);
  write_file(dir.file("real/target.opt"), "previous\r\n");
  ::symlink("real/target.opt", dir.file("out.opt").c_str());
  result = write_option_file(s, host);
  ASSERT_TRUE(result.ok) << result.error_text;
  EXPECT_EQ(read_file(dir.file("real/target.opt")), first_line + "\r\nx\r\n" + stage2_zero);
  struct stat st;
  // lstat looks at the link itself, where stat would follow it. This proves that the save did not
  // put a regular file in the link's place.
  ASSERT_EQ(::lstat(dir.file("out.opt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(WriterTest, ProgramStylePathsAreResolved) {
  ::mkdir(dir.file("Sub").c_str(), 0755);
  write_file(dir.file("Sub/Base.opt"), "x\r\n");
  // Backslashes and the wrong case both have to be matched against the disk: "\sub" and "BASE.OPT"
  // lead to Sub/Base.opt. The target does not exist yet, so only its folder can be matched and
  // "new.opt" is used as spelled.
  s.opt_dir = dir.path() + "\\sub";
  s.opt_file = "BASE.OPT";
  s.out_opt_dir = dir.path() + "\\SUB";
  s.out_opt_file = "new.opt";
  result = write_option_file(s, host);
  ASSERT_TRUE(result.ok) << result.error_text;
  EXPECT_EQ(read_file(dir.file("Sub/new.opt")), first_line + "\r\nx\r\n" + stage2_zero);
}

TEST_F(WriterTest, ADeviceAsTargetIsRefusedAndLeftAsItIs) {
  write_file(dir.file("base.opt"), "x\r\n");
  s.out_opt_dir = "/dev";
  s.out_opt_file = "full";
  result = write_option_file(s, host);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error_number, err::path_file_access);
  EXPECT_THAT(host.log_lines(), ::testing::ElementsAre("Newoptions code  2.3 base.opt"));
  EXPECT_THAT(host.message_texts(), ::testing::ElementsAre("file error 75"));
  struct stat st;
  // Replacing by rename would turn the device into a regular file for an account allowed to do so,
  // hence the look at its type afterwards.
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(WriterTest, AFullDiskIsReportedEvenForATinyFile) {
  // Everything fits the writer's buffer: only the final flush fails.
  write_file(dir.file("base.opt"), "x\r\n");
  write_file(dir.file("out.opt"), "previous\r\n");
  // The outcome is handed back as text, with the error number and first message in one string. The
  // template and the old target are written before the limit applies.
  auto r = test::run_with_file_size_limit(10, [&] {
    RecordingHost child_host;
    WriteResult w = write_option_file(s, child_host);
    return std::to_string(w.error_number) + " " + child_host.message_texts().at(0);
  });
  EXPECT_EQ(r.output, "61 file error 61");
  EXPECT_EQ(read_file(dir.file("out.opt")), "previous\r\n");
}

TEST_F(WriterTest, FileSizeLimitMidWriteIsReported) {
  std::string big;
  // Adds up to about 1.4 million bytes, well above the limit of 200000, so the failure comes while
  // lines are still being copied.
  for (int i = 0; i < 50000; ++i) big += "free text line number " + std::to_string(i) + "\r\n";
  write_file(dir.file("base.opt"), big);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The default action of SIGXFSZ would kill the child. Ignored, it lets the write fail with an
    // error that the writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{200000, 200000};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    // Records made in the child do not reach the parent, so the child judges the outcome itself
    // and passes it on as its exit status. It leaves through _exit, which skips destructors and
    // exit handlers that belong to the parent's test run.
    RecordingHost child_host;
    WriteResult r = write_option_file(s, child_host);
    bool reported = child_host.message_texts() == std::vector<std::string>{"file error 61"};
    ::_exit(!r.ok && r.error_number == 61 && reported ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Tells a child that ended by itself from one killed by a signal, for which the exit status
  // would mean nothing.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The cut-off file never took the target's name, and nothing is left.
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.opt")));
  // The one entry is the template.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(WriterTest, TemplateThatFailsToReadIsReported) {
  // Opening succeeds, every read fails: the first line has been written by
  // then, so only the check after the copy can catch it.
  s.opt_dir = "/proc/self";
  s.opt_file = "mem";
  result = write_option_file(s, host);
  EXPECT_FALSE(result.ok);
  // A failed read has its own number, 57, apart from the 61 of a failed write, and the log code is
  // 2.5 instead of the 2.4 for a template that cannot be opened.
  EXPECT_EQ(result.error_number, 57);
  EXPECT_THAT(host.log_lines(), ::testing::ElementsAre("Newoptions code  2.5 mem"));
  EXPECT_THAT(host.message_texts(), ::testing::ElementsAre("file error 57"));
}

}  // namespace
}  // namespace cv
