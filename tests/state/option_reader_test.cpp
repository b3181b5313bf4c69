/*
 * Writes option files into a scratch directory, reads them with read_option_file and checks the
 * scenario, the recorded messages and log lines, and the returned outcome. Many tests take the
 * complete OptionFile, change one packet and hand it to ReaderTest::read, which stores the text
 * under the current opt_file name and then reads it. Scenario, host and fake database last for the
 * whole test, so a value set before a read shows whether the read keeps, clears or replaces it.
 * Texts that end the program go through read_fatal, which expects ProcessEnded instead of an
 * outcome.
 */
#include "state/option_reader.h"

#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "state/edited_values.h"
#include "state/option_files.h"
#include "state/packets.h"
#include "state/region_rules.h"
#include "state/scenario.h"
#include "state/test_files.h"
#include "support/fake_reports_db.h"
#include "support/fake_shell.h"
#include "support/recording_host.h"

namespace cv {
namespace {

using test::OptionFile;
using test::ScratchDir;
using test::write_file;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // opt_dir and opt_file together name the file the reader opens. model_dir is the base for
    // completing relative names; the tests compare the resulting texts, so nothing has to exist
    // under /model.
    s.opt_dir = dir.path();
    s.opt_file = "run.opt";
    s.model_dir = "/model";
    load_state_table(s);
    test::program_lookups(db);
  }
  // The file name is taken from the scenario at the time of the call, so a test that changes
  // opt_file first writes and reads a different file.
  void read(const std::string& text) {
    write_file(dir.file(s.opt_file), text);
    outcome = read_option_file(sv);
  }
  void read(const OptionFile& f) { read(f.text()); }
  // Reads a file whose end is the end of the program.
  void read_fatal(const std::string& text) {
    write_file(dir.file(s.opt_file), text);
    // The recording host ends the program by throwing, so the call does not return and outcome
    // keeps its former value. What was shown and logged up to that point can still be checked.
    EXPECT_THROW(read_option_file(sv), ProcessEnded);
  }
  // Compares whole lines, wherever they stand in the log; part of a line does not count.
  bool logged(const std::string& line) const {
    const auto& l = host.log_lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }

  ScratchDir dir;
  Scenario s;
  test::RecordingHost host;
  test::FakeReportsDb db;
  test::FakeShell shell;
  // Declared after the four objects it is built from, since members are initialised in the order
  // of their declaration. The tests change s and db directly, and the next read through sv sees
  // those changes.
  Services sv{s, host, db, shell};
  ReadOutcome outcome;
};

// --------------------------------------------------------------- whole file

TEST_F(ReaderTest, ReadsEveryPacketOfACompleteFile) {
  read(OptionFile());
  // The text behind << is evaluated only when the check fails, and then there is a first message;
  // with an empty list messages[0] is not touched.
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  EXPECT_EQ(s.title1str, "BASE RUN");
  EXPECT_EQ(s.title2str, "SECOND");
  EXPECT_EQ(s.altitudestr, "LOW");
  EXPECT_EQ(s.period_type, 0);
  EXPECT_EQ(s.episode_year, "1996");
  // STATE is level 1; later tests expect 2 for county and 3 for SUBCOUNTY.
  EXPECT_EQ(s.region_level, 1);
  ASSERT_EQ(s.regions.size(), 1u);
  EXPECT_EQ(s.regions[0].statename, "California");
  // The working lists are filled by the read as well as the lists themselves, here and for the
  // allocation files below.
  EXPECT_EQ(s.regions_work.size(), 1u);
  ASSERT_EQ(s.alloc_files.size(), 1u);
  EXPECT_EQ(s.alloc_files[0].descriptor, "Contruction empl.  :");
  EXPECT_EQ(s.alloc_files[0].allocfile, "/data/ALLOCATE/CA_const.alo");
  EXPECT_EQ(s.alloc_files_work.size(), 1u);
  EXPECT_EQ(s.pop_files_work.size(), 1u);
  EXPECT_EQ(s.growth_files, std::vector<std::string>{"/data/growth/nr.grw"});
  EXPECT_EQ(s.emfac_files[0], "emsfac/ExhThc.emf");
  // run.msg names no directory and gets that of the option file; outputs/run.out has a relative
  // one and goes under the model directory.
  EXPECT_EQ(s.run_files[run_file::message], dir.path() + "/run.msg");
  EXPECT_EQ(s.run_files[run_file::output_data], "/model/outputs/run.out");
  ASSERT_EQ(s.sources.size(), 1u);
  EXPECT_EQ(s.sources[0].description, "Motorcycles: Off-Road Recreational 2-Stroke");
  EXPECT_TRUE(s.sources_active);
  EXPECT_EQ(s.stage2str, "0");
  EXPECT_TRUE(s.stage2_active);
  EXPECT_TRUE(s.has_region && s.has_alloc && s.has_emfac && s.has_pop && s.has_options &&
              s.has_period && s.has_runfiles && s.has_growth && s.has_stage2 && s.has_sources);
  // The default file has no /DETERIORATE FILES/ packet, and its absence is no error.
  EXPECT_FALSE(s.has_deter);
  EXPECT_EQ(outcome.result, ReadResult::read);
  EXPECT_EQ(outcome.refusal, Refusal::none);
  EXPECT_EQ(s.opt_file, "run.opt");
  EXPECT_EQ(shell.statuses, 0);  // the window refreshes itself after a read
  EXPECT_EQ(db.opens, db.closes);
  EXPECT_FALSE(db.is_open());
}

// The region validation and the source category reader look codes up with
// one opening of the database between them, closed when the read ends.
TEST_F(ReaderTest, EveryLookupOfAReadGoesThroughOneOpening) {
  read(OptionFile());
  ASSERT_EQ(s.regions.size(), 1u);
  ASSERT_EQ(s.sources.size(), 1u);
  EXPECT_EQ(db.opens, 1);
  EXPECT_EQ(db.closes, 1);
  EXPECT_FALSE(db.is_open());
  // At least one query for region 06000 and one for source 2260001010, so the single opening above
  // really served both packets.
  EXPECT_GE(db.queries.size(), 2u);
}

TEST_F(ReaderTest, HeadersAreFoundRegardlessOfCaseLeadingBlanksAndTrailingText) {
  // The regular packet is removed first, so only the handwritten header can set has_options. It
  // also comes last in the file, which shows that the packets need not follow a fixed order.
  std::string text = OptionFile().remove("/OPTIONS/").text() +
                     "  /options/ written by hand\r\nTitle 1            : x\r\n/END/\r\n";
  read(text);
  EXPECT_TRUE(s.has_options);
  EXPECT_EQ(s.title1str, "X");
}

TEST_F(ReaderTest, APacketReadTwiceKeepsTheLaterValues) {
  // The second packet has one line and so replaces only the first title. The second title stays
  // from the first packet, because a header alone clears nothing that was read before.
  read(OptionFile().append_line("/OPTIONS/").append_line("T: later").append_line("/END/"));
  EXPECT_EQ(s.title1str, "LATER");
  EXPECT_EQ(s.title2str, "SECOND");
}

// ---------------------------------------------------------- CR CR LF ends

// A file given DOS line ends twice ends its lines in CR CR LF: the line's
// text keeps a carriage return, and the user is told so once, at the first
// such line, before any message about what the lines hold.
std::string doubled_cr_notice(const std::string& path) {
  return "Lines end in CR CR LF in the file: " + path +
         "\nIt appears that this file was given DOS line ends twice: the extra carriage return "
         "is read as part of each line.";
}

// Exchanges each CR LF for eol: a CR LF b CR LF with an eol of CR CR LF gives a CR CR LF b CR CR
// LF. The search goes on behind the old line end in text, so an inserted one is never replaced
// again. Text after the last CR LF is dropped; OptionFile::text() has none, since it ends each
// line.
std::string with_line_ends(std::string text, const std::string& eol) {
  std::string out;
  for (size_t at = 0, nl; (nl = text.find("\r\n", at)) != std::string::npos; at = nl + 2)
    out += text.substr(at, nl - at) + eol;
  return out;
}

TEST_F(ReaderTest, AFileOfCrCrLfLinesIsToldOfBeforeTheValueThatEndsTheProgram) {
  // The packets before /REGION/ get through with the extra carriage return, since period values
  // are recognised by a word they contain. The region level has to match as a whole, and STATE
  // with a carriage return behind it does not.
  read_fatal(with_line_ends(OptionFile().text(), "\r\r\n"));
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, doubled_cr_notice(dir.file("run.opt")));
  EXPECT_EQ(host.messages[0].kind, MsgKind::Exclamation);
  // The value still holds its carriage return, as it always did.
  EXPECT_EQ(host.messages[1].text, "Region STATE\r is not known. Correct run.opt and retry");
}

// Its line end taken off, the last line of this file still ends in a
// carriage return, which a save writes before CR LF: it is told of as well,
// so a saved file gives no message its template did not (option_file_fuzz).
TEST_F(ReaderTest, ALastLineEndingInACarriageReturnIsToldOfToo) {
  read(OptionFile().text() + "notes\r");
  EXPECT_EQ(outcome.result, ReadResult::read);
  EXPECT_THAT(host.message_texts(), ElementsAre(doubled_cr_notice(dir.file("run.opt"))));
}

struct FreeTextCase {
  const char* name;
  // Holds its own line ends, which are the subject of the test, so nothing is added to them.
  std::string lines;  // put before the first packet
  bool notice;
};

class FreeTextLineEnds : public ReaderTest, public ::testing::WithParamInterface<FreeTextCase> {};

// Lines the reader passes over read as they did: the same scenario as
// without them and no other message; only CR CR LF is told of, once.
TEST_P(FreeTextLineEnds, AreToldOfOnlyWhenCrCrLf) {
  // The unchanged file is read first; its values are the measure for the file with the added
  // lines.
  read(OptionFile());
  ASSERT_TRUE(host.messages.empty());
  const std::string plain = edited_values(s);

  // A new scenario, prepared as in SetUp, keeps values of the first read from hiding a difference.
  // The second host keeps the two sets of messages apart, while the fake database and the shell
  // are shared.
  Scenario again;
  again.opt_dir = s.opt_dir;
  again.opt_file = s.opt_file;
  again.model_dir = s.model_dir;
  load_state_table(again);
  test::RecordingHost host2;
  Services sv2{again, host2, db, shell};
  const std::string text = OptionFile().text();
  // Points just behind the "Written by" line; the 2 steps over CR LF. The added lines therefore
  // stand where no packet is open.
  const size_t first_line_end = text.find("\r\n") + 2;
  write_file(dir.file("run.opt"),
             text.substr(0, first_line_end) + GetParam().lines + text.substr(first_line_end));
  EXPECT_EQ(read_option_file(sv2).result, ReadResult::read);
  EXPECT_EQ(edited_values(again), plain);
  if (GetParam().notice)
    EXPECT_THAT(host2.message_texts(), ElementsAre(doubled_cr_notice(dir.file("run.opt"))));
  else
    EXPECT_THAT(host2.message_texts(), ElementsAre());
}

// The line end takes one carriage return along with the LF. The notice comes when the rest, with
// blanks at its end taken off, still ends in a carriage return: a CR CR LF leaves "a CR", and a
// CR, two blanks, CR LF does so too. A tab is not taken off, so the carriage return before it is
// not last, and one inside a line does not count either.
INSTANTIATE_TEST_SUITE_P(Reader, FreeTextLineEnds,
                         ::testing::Values(FreeTextCase{"CrCrLf", "notes\r\r\n", true},
                                           FreeTextCase{"ManyCrCrLfToldOnce",
                                                        "a\r\r\nb\r\r\n\r\r\n", true},
                                           FreeTextCase{"CrCrLfAfterLf", "a\nb\r\r\n", true},
                                           FreeTextCase{"Lf", "notes\n", false},
                                           FreeTextCase{"CrLfBlankLines", "\r\n\r\n", false},
                                           FreeTextCase{"CrInsideALine", "a\rb\r\n", false},
                                           FreeTextCase{"ThreeCrs", "a\r\r\r\n", true},
                                           // The value of such a line keeps its carriage return.
                                           FreeTextCase{"CrBeforeBlanks", "a\r  \r\n", true},
                                           FreeTextCase{"CrBeforeATab", "a\r\t\r\n", false},
                                           FreeTextCase{"CrCrWithoutLf", "a\r\rb\r\n", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ReaderTest, MissingGrowthPacketIsAcceptedAndKeepsTheList) {
  // The old list survives because a missing growth packet, unlike a missing source or stage II
  // packet, resets nothing.
  s.growth_files = {"kept.grw"};
  read(OptionFile().remove("/GROWTH FILES/"));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(s.growth_files, std::vector<std::string>{"kept.grw"});
}

TEST_F(ReaderTest, AbsentOptionalPacketsGetTheirDefaults) {
  // Left-over values from an earlier file are put in first; without them the checks would pass on
  // the starting values of a new scenario.
  s.deter_files[3] = "old.det";
  s.sources_active = true;
  s.sources.push_back({"2260001010", "old"});
  s.stage2str = "40";
  s.stage2_active = true;
  read(OptionFile().remove("/SOURCE CATEGORY/").remove("/STAGE II/"));
  EXPECT_TRUE(host.messages.empty());
  for (const auto& d : s.deter_files) EXPECT_EQ(d, "");
  EXPECT_FALSE(s.sources_active);
  EXPECT_TRUE(s.sources.empty());
  EXPECT_EQ(s.stage2str, "0");
  EXPECT_FALSE(s.stage2_active);
}

TEST_F(ReaderTest, ChangeFlagsAreNotTouched) {
  // Two flags are set and the others left alone, so the test notices a read that clears flags as
  // well as one that sets them.
  s.options_changed = s.pop_changed = true;
  read(OptionFile());
  EXPECT_TRUE(s.options_changed && s.pop_changed);
  EXPECT_FALSE(s.region_changed || s.alloc_changed || s.period_changed);
}

// ----------------------------------------------------------------- /OPTIONS/

TEST_F(ReaderTest, OptionsAreTakenByPositionIgnoringLabels) {
  // Values that are read become upper case, so a lower-case "kept" cannot be mistaken for one of
  // them.
  s.altitudestr = "kept";
  // Ten lines: two titles and eight values, of which the last, "8", goes to avgtempstr. Labels
  // such as "anything" do not matter, and the blanks around a value are dropped.
  read(OptionFile().set("/OPTIONS/", {"anything:  mixed Case title ", "Title 1 : two", "x: 1",
                                      "x: 2", "x: 3", "x: 4", "x: 5", "x: 6", "x: 7", "x: 8"}));
  EXPECT_EQ(s.title1str, "MIXED CASE TITLE");
  EXPECT_EQ(s.title2str, "TWO");
  EXPECT_EQ(s.avgtempstr, "8");
  EXPECT_EQ(s.altitudestr, "kept");  // no eleventh line
}

TEST_F(ReaderTest, OptionLinesAfterTheEleventhAreIgnored) {
  std::vector<std::string> lines;
  // Thirteen numbered lines. v11 lands in the altitude as V11, while v12 and v13 go nowhere.
  for (int i = 1; i <= 13; ++i) lines.push_back("L: v" + std::to_string(i));
  read(OptionFile().set("/OPTIONS/", lines));
  EXPECT_EQ(s.altitudestr, "V11");
  EXPECT_EQ(s.humidstr, "");
}

// ------------------------------------------------------------------ /PERIOD/

struct PeriodCase {
  const char* name;
  std::vector<std::string> lines;
  // The numbers count from zero: period type 0 is annual, 1 monthly and 2 seasonal; summation 0 is
  // typical day and 1 period total; month 5 is June and 10 November; day type 0 is weekday and 1
  // weekend.
  int period_type, sum_type, season_no, month_no, day_type;
};

class PeriodCases : public ReaderTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodCases, ValuesAreRecognisedByContainedWords) {
  // Neither number is the default or a value named in the packets' month lines, so the case with
  // unknown words shows that 9 and 1 are kept.
  s.month_no = 9;
  s.day_type = 1;
  read(OptionFile().set("/PERIOD/", GetParam().lines));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(s.period_type, GetParam().period_type);
  EXPECT_EQ(s.sum_type, GetParam().sum_type);
  EXPECT_EQ(s.season_no, GetParam().season_no);
  EXPECT_EQ(s.month_no, GetParam().month_no);
  EXPECT_EQ(s.day_type, GetParam().day_type);
}

// "winter and autumn" contains two seasons, and the later match gives 3. An empty month becomes
// June, 5, but an unknown one such as Thermidor leaves the 9 set before the read. A line without a
// colon is taken as the value as a whole, which is why the last case works without labels.
INSTANTIATE_TEST_SUITE_P(
    Reader, PeriodCases,
    ::testing::Values(PeriodCase{"SeasonalWithoutSeasonIsSummerAndEmptyMonthIsJune",
                                 {"Period type        : Seasonal",
                                  "Summation type     : Period total", "Year of episode    : 1996",
                                  "Season of year     : ", "Month of year      : ",
                                  "Weekday or weekend : Weekday"},
                                 2,
                                 1,
                                 2,
                                 5,
                                 0},
                      PeriodCase{"MonthlyLastMatchWins",
                                 {"P: monthly", "S: typical day", "Y: 2000", "S: winter and autumn",
                                  "M: November", "W: weekend"},
                                 1,
                                 0,
                                 3,
                                 10,
                                 1},
                      PeriodCase{"UnknownMonthAndDayKeepTheirValues",
                                 {"P: annual", "S: typical day", "Y: 2000", "S: spring",
                                  "M: Thermidor", "W: someday"},
                                 0,
                                 0,
                                 1,
                                 9,
                                 1},
                      PeriodCase{"LabelsAreIgnored",
                                 {"ANNUAL", "PERIOD TOTAL", "1999", "SUMMER", "JUNE", "WEEKDAY"},
                                 0,
                                 1,
                                 2,
                                 5,
                                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderTest, PeriodLogsTheYear) {
  read(OptionFile());
  EXPECT_TRUE(logged(" Get period options 1996"));
}

struct FatalCase {
  const char* name;
  std::string packet;
  std::vector<std::string> lines;
  std::string message;
};

class FatalFormat : public ReaderTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalFormat, ShowsTheMessageAndEndsTheProgramInOrder) {
  // set() replaces the packet in place, so the packets before it are read normally and the reader
  // stops at the bad line. Exactly one message may appear.
  read_fatal(OptionFile().set(GetParam().packet, GetParam().lines).text());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, GetParam().message);
  EXPECT_EQ(host.messages[0].kind, MsgKind::Plain);
  EXPECT_EQ(host.messages[0].title, "US ZTA CALVANE MODEL");
  EXPECT_TRUE(logged("Ending run"));
  // These failures end with status 0 after the log line "Ending run"; a period packet that is too
  // short ends with 1 and without that line.
  EXPECT_EQ(host.ended_with, 0);
}

// The run file messages show the first 11 columns of the line in upper case: MESSAGE2 followed by
// three blanks, or one blank, MESSAGE and three blanks. A leading blank is part of the descriptor,
// so an indented MESSAGE is unknown.
INSTANTIATE_TEST_SUITE_P(
    Reader, FatalFormat,
    ::testing::Values(FatalCase{"PeriodType",
                                "/PERIOD/",
                                {"P: weekly", "S: typical day", "Y: 1", "", "", ""},
                                "Period type not recognized WEEKLY6"},
                      FatalCase{"SummationType",
                                "/PERIOD/",
                                {"P: annual", "S: some", "Y: 1", "", "", ""},
                                "Summation type not Known SOME"},
                      FatalCase{"RegionLevelOnFirstLine",
                                "/REGION/",
                                {"Region Level       : Galaxy", "x: 06000"},
                                "Region GALAXY is not known. Correct run.opt and retry"},
                      FatalCase{"IndentedRunFileDescriptor",
                                "/RUNFILES/",
                                {" MESSAGE            : run.msg"},
                                "Runfile descriptor not found  MESSAGE   "},
                      FatalCase{"UnknownRunFileDescriptor",
                                "/RUNFILES/",
                                {"message2           : x"},
                                "Runfile descriptor not found MESSAGE2   "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderTest, ShortPeriodPacketIsThePeriodFailure) {
  // The packet is put at the very end with two of its six lines and no /END/, so the file runs out
  // while the reader still wants the year.
  std::string text =
      OptionFile().remove("/PERIOD/").text() +
      "/PERIOD/\r\nPeriod type        : Annual\r\nSummation type     : Typical day\r\n";
  read_fatal(text);
  EXPECT_THAT(host.message_texts(), ElementsAre("***************Period error 62"));
  const auto& log = host.log_lines();
  ASSERT_GE(log.size(), 2u);
  // The order matters: first the error, then the last line that was read, which shows where the
  // file broke off, and then the log is closed.
  EXPECT_EQ(log[log.size() - 2], "***************Period error 62");
  EXPECT_EQ(log.back(), "Summation type     : Typical day");
  EXPECT_FALSE(host.log.is_open());
  EXPECT_FALSE(logged("Ending run"));
  EXPECT_EQ(host.ended_with, 1);
}

// Counts the entries of /proc/self/fd, including the two dot entries and the descriptor opendir
// itself uses. That surplus is the same at each call, so two counts can be compared, but one alone
// is not the number of open files.
int open_descriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

TEST_F(ReaderTest, EndingTheProgramClosesTheFileAndTheDatabase) {
  // Taken before the first read. The program's end is an exception here, so a file that is not
  // closed while it passes through the reader would raise the later count.
  int before = open_descriptors();
  read_fatal(OptionFile().set("/RUNFILES/", {"bogus"}).text());
  EXPECT_EQ(open_descriptors(), before);
  // The second way to end: the header is the last line of the file, and the period packet fails
  // without a single body line.
  read_fatal(OptionFile().remove("/PERIOD/").append_line("/PERIOD/").text());
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_FALSE(db.is_open());
}

// ------------------------------------------------------------------ /REGION/

TEST_F(ReaderTest, SubcountyIsLevelThreeAndRepeatedCodesGiveOneEntry) {
  // SUBCOUNTY contains the word COUNTY, yet must give 3 and not 2. The code 06000 comes twice
  // under different labels and gives one region, so it is the code that decides.
  read(OptionFile().set("/REGION/", {"Region Level       : SUBCOUNTY", "California         : 06000",
                                     "again              : 06000", "Nevada             : 32000"}));
  EXPECT_EQ(s.region_level, 3);
  ASSERT_EQ(s.regions.size(), 2u);
  EXPECT_EQ(s.regions[0].code, "06000");
  EXPECT_EQ(s.regions[1].statename, "Nevada");
}

TEST_F(ReaderTest, LevelKeywordsCountOnEveryLine) {
  // The third line changes the level from 1 to 2 after a region was already read. It counts as a
  // level only and adds no region, so one entry remains.
  read(OptionFile().set("/REGION/", {"Region Level       : STATE", "Los Angeles CA     : 06037",
                                     "Level again        : county"}));
  EXPECT_EQ(s.region_level, 2);
  ASSERT_EQ(s.regions.size(), 1u);
  EXPECT_EQ(s.regions[0].county, "Los Angeles");
}

// With end false the file has no regular /END/ here, so the lower-case line with blanks around it
// is the only end mark. has_alloc shows that the packet behind it was found and not read as region
// lines.
TEST_F(ReaderTest, RegionPacketEndsAtAnEndValueAfterAColon) {
  read(
      OptionFile().set("/REGION/", {"Region Level       : STATE", "x: 06000", "  /end/  "}, false));
  EXPECT_EQ(s.regions.size(), 1u);
  EXPECT_TRUE(s.has_alloc);
}

// ---------------------------------------------------- factor packets

TEST_F(ReaderTest, FactorLinesAreMatchedByTheirLabel) {
  // Set before the read to show that entry 8 is left alone when no label matches it, as with the
  // indented Spillage line.
  s.emfac_files[8] = "kept.emf";
  read(OptionFile().set(
      "/EMFAC FILES/", {"BSFC               : EmsFac\\Bsfc.EMF", "Crankcase          :  Crank.emf ",
                        "  Spillage         : shifted.emf", "SO2 exhaust        : ignored.emf", "",
                        "THC                : thc.emf"}));
  EXPECT_EQ(s.emfac_files[4], "EmsFac\\Bsfc.EMF");
  EXPECT_EQ(s.emfac_files[5], "Crank.emf");
  EXPECT_EQ(s.emfac_files[0], "thc.emf");  // found inside "THC EXHAUST"
  EXPECT_EQ(s.emfac_files[8], "kept.emf");
  // Indenting moves the colon into columns 1-19: that label names nothing.
  for (int i : {1, 2, 3, 6, 7}) EXPECT_EQ(s.emfac_files[i], "");
}

TEST_F(ReaderTest, BlankLineInAFactorPacketClearsNothing) {
  // A label is searched for inside the known names, and an empty text is contained in every name.
  // Without an exception for blank lines, the two here would overwrite the first entry with
  // nothing.
  read(OptionFile().set("/EMFAC FILES/", {"THC exhaust        : thc.emf", "", "   "}));
  EXPECT_EQ(s.emfac_files[0], "thc.emf");
}

TEST_F(ReaderTest, DeteriorationFilesKeepTheirCase) {
  // The default file lacks this packet, so set() adds it behind the others.
  read(OptionFile().set("/DETERIORATE FILES/", {"NOX exhaust        : DetFac/NOx.DET"}));
  EXPECT_TRUE(s.has_deter);
  EXPECT_EQ(s.deter_files[2], "DetFac/NOx.DET");
}

// ---------------------------------------------------------------- /RUNFILES/

struct RunFileCase {
  const char* name;
  std::string value;
  // An empty entry or dir stands for the scratch directory, whose path is not known when the cases
  // are listed; the test fills it in.
  std::string entry, dir, file;
};

class MessageRunFile : public ReaderTest, public ::testing::WithParamInterface<RunFileCase> {};

TEST_P(MessageRunFile, DirectoryIsCompleted) {
  // The same value goes into both lines, because MESSAGE and OUTPUT DATA are completed by the same
  // rules and must give the same result.
  read(OptionFile().set("/RUNFILES/", {"MESSAGE            : " + GetParam().value,
                                       "OUTPUT DATA        : " + GetParam().value}));
  std::string entry =
      GetParam().entry.empty() ? dir.path() + "/" + GetParam().file : GetParam().entry;
  std::string d = GetParam().dir.empty() ? dir.path() : GetParam().dir;
  EXPECT_EQ(s.run_files[run_file::message], entry);
  EXPECT_EQ(s.msg_file_dir, d);
  EXPECT_EQ(s.msg_file_name, GetParam().file);
  EXPECT_EQ(s.run_files[run_file::output_data], entry);
  EXPECT_EQ(s.out_data_dir, d);
  EXPECT_EQ(s.out_data_name, GetParam().file);
}

// The value is split at its last separator of either kind: outputs\Run.msg gives outputs and
// Run.msg, and with the model directory /model/outputs/Run.msg. A name that starts with a drive or
// a native root keeps its directory as written. In the last case the directory \outputs is set
// behind /model/ with its backslash unchanged.
INSTANTIATE_TEST_SUITE_P(
    Reader, MessageRunFile,
    ::testing::Values(
        RunFileCase{"NoDirectoryGetsTheOptionFileDirectory", "Run.msg", "", "", "Run.msg"},
        RunFileCase{"RelativeDirectoryGoesUnderTheModel", "outputs\\Run.msg",
                    "/model/outputs/Run.msg", "/model/outputs", "Run.msg"},
        RunFileCase{"NativeAbsoluteDirectoryStays", "/var/out/run.msg", "/var/out/run.msg",
                    "/var/out", "run.msg"},
        RunFileCase{"DriveDirectoryStays", "C:\\CALVANE\\run.msg", "C:\\CALVANE\\run.msg",
                    "C:\\CALVANE", "run.msg"},
        // No drive: under the model directory, whatever its first character.
        RunFileCase{"DirectoryWithoutDriveFromTheRootGoesUnderTheModel", "\\outputs\\run.msg",
                    "/model/\\outputs/run.msg", "/model/\\outputs", "run.msg"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderTest, RunFilesSevenAndEightAreClearedOthersKept) {
  // The packet below names none of these three entries. Entries 7 and 8 are emptied by the packet
  // all the same, while entry 0 keeps what an earlier file left.
  s.run_files[0] = "kept.xrf";
  s.run_files[7] = "old.ams";
  s.run_files[8] = "old.net";
  read(OptionFile().set("/RUNFILES/", {"ACTIVITY           : act.dat"}));
  EXPECT_EQ(s.run_files[0], "kept.xrf");
  EXPECT_EQ(s.run_files[1], "act.dat");
  EXPECT_EQ(s.run_files[7], "");
  EXPECT_EQ(s.run_files[8], "");
}

// An empty MESSAGE or OUTPUT DATA value names no file: it stays empty, so the
// next save does not write a directory in its place.
TEST_F(ReaderTest, EmptyMessageAndOutputRunFilesStayEmpty) {
  read(OptionFile().set("/RUNFILES/", {"MESSAGE            : ", "OUTPUT DATA        : "}));
  EXPECT_EQ(s.run_files[run_file::message], "");
  // The directory field is still filled with the option file's directory; only the entry and the
  // name stay empty.
  EXPECT_EQ(s.msg_file_dir, dir.path());
  EXPECT_EQ(s.msg_file_name, "");
  EXPECT_EQ(s.run_files[run_file::output_data], "");
  EXPECT_EQ(s.out_data_dir, dir.path());
  EXPECT_EQ(s.out_data_name, "");
}

TEST_F(ReaderTest, NetReportIsRead) {
  // The default packet has no such line, and entry 8 is otherwise cleared by the read, so the name
  // can only come from here.
  read(OptionFile().set("/RUNFILES/", {"NET REPORT         : net.rpt"}));
  EXPECT_EQ(s.run_files[8], "net.rpt");
}

// --------------------------------------------------------------- letter case

struct CaseModeCase {
  bool case_insensitive;
  const char* run_file;
  const char* alloc_file;
  const char* growth_file;
};

class ReadLetterCase : public ReaderTest, public ::testing::WithParamInterface<CaseModeCase> {};

TEST_P(ReadLetterCase, FileNamesKeepTheirCaseUnlessTheHostIgnoresCase) {
  // Has to be set before the read, since names get their letter case while they are read.
  s.case_insensitive_fs = GetParam().case_insensitive;
  // The allocation and the population packet name the same file on purpose: one expected value
  // serves both, and the two lists do not count each other's names as duplicates.
  read(OptionFile()
           .set("/RUNFILES/", {"ALLOC XREF         : /Data/Alloc.Xrf"})
           .set("/ALLOC FILES/", {"Contruction empl.  :/Data/CA_Const.alo"})
           .set("/POP FILES/", {"Population File    :/Data/CA_Const.alo"})
           .set("/GROWTH FILES/", {"Growth FILE        : /Data/NR.grw"})
           .set("/EMFAC FILES/", {"BSFC               : EmsFac/Bsfc.emf"}));
  EXPECT_EQ(s.run_files[0], GetParam().run_file);
  EXPECT_EQ(s.alloc_files[0].allocfile, GetParam().alloc_file);
  EXPECT_EQ(s.pop_files[0].allocfile, GetParam().alloc_file);
  EXPECT_EQ(s.growth_files[0], GetParam().growth_file);
  // Titles are upper-cased and emission factor files kept in both modes.
  EXPECT_EQ(s.title1str, "BASE RUN");
  EXPECT_EQ(s.emfac_files[4], "EmsFac/Bsfc.emf");
}

INSTANTIATE_TEST_SUITE_P(
    Reader, ReadLetterCase,
    ::testing::Values(CaseModeCase{false, "/Data/Alloc.Xrf", "/Data/CA_Const.alo", "/Data/NR.grw"},
                      CaseModeCase{true, "/DATA/ALLOC.XRF", "/DATA/CA_CONST.ALO", "/DATA/NR.GRW"}));

// ---------------------------------------------- /ALLOC FILES/, /POP FILES/

TEST_F(ReaderTest, DuplicateAllocationFileEndsThatPacket) {
  // An entry of an earlier file in the working list, to see whether a packet that fails replaces
  // it.
  s.alloc_files_work.add(std::make_shared<AllocCls>(AllocCls{"x:", "old"}), "old");
  // The file name is the key and letter case does not count, so /d/ONE.alo collides with
  // /d/one.alo. The first entry stays, the third line is not taken, and the working list keeps
  // "old" because the packet did not come to its regular end.
  read(OptionFile()
           .set("/ALLOC FILES/", {"A:/d/one.alo", "B:/d/ONE.alo", "C:/d/three.alo"})
           .set("/GROWTH FILES/", {"G: late.grw"}));
  EXPECT_THAT(host.message_texts(),
              ElementsAre("This key is already associated with an element of this collection"));
  ASSERT_EQ(s.alloc_files.size(), 1u);
  EXPECT_EQ(s.alloc_files[0].allocfile, "/d/one.alo");
  ASSERT_EQ(s.alloc_files_work.size(), 1u);
  EXPECT_EQ(s.alloc_files_work[0].allocfile, "old");
  EXPECT_EQ(s.growth_files, std::vector<std::string>{"late.grw"});  // the scan went on
}

TEST_F(ReaderTest, DuplicatePopulationFileHasItsOwnMessage) {
  // The descriptors differ and only the file name is repeated, so the name alone makes the
  // duplicate.
  read(OptionFile().set("/POP FILES/", {"Population File    :/p/CA.pop", "P:/p/CA.pop"}));
  EXPECT_THAT(host.message_texts(),
              ElementsAre("In GET_POPULATION_OPTIONS This key is already associated with an "
                          "element of this collection"));
  EXPECT_EQ(s.pop_files.size(), 1u);
}

TEST_F(ReaderTest, DescriptorIsTheLineUpToItsFirstColon) {
  // Only the first colon separates, so the one in c:\data\ca.alo stays in the file name. A line
  // without a colon has an empty descriptor and is a file name as a whole.
  read(OptionFile().set("/ALLOC FILES/", {"Contruction empl.  :c:\\data\\ca.alo", "no colon"}));
  ASSERT_EQ(s.alloc_files.size(), 2u);
  EXPECT_EQ(s.alloc_files[0].descriptor, "Contruction empl.  :");
  EXPECT_EQ(s.alloc_files[0].allocfile, "c:\\data\\ca.alo");
  EXPECT_EQ(s.alloc_files[1].descriptor, "");
  EXPECT_EQ(s.alloc_files[1].allocfile, "no colon");
}

// ------------------------------------------------ /GROWTH FILES/, /STAGE II/

TEST_F(ReaderTest, EmptyGrowthPacketGivesAnEmptyList) {
  // A packet that is there but empty clears the list, whereas a missing packet leaves it as it
  // was.
  s.growth_files = {"a", "b"};
  read(OptionFile().set("/GROWTH FILES/", {}));
  EXPECT_TRUE(s.growth_files.empty());
}

TEST_F(ReaderTest, StageTwoLastValueWins) {
  read(OptionFile().set("/STAGE II/", {"Control Factor     : 10", "Control Factor     : 20"}));
  EXPECT_EQ(s.stage2str, "20");
  EXPECT_TRUE(s.stage2_active);
}

TEST_F(ReaderTest, EmptyStageTwoPacketLeavesTheValue) {
  // An empty packet keeps the 15 but makes stage II inactive; a missing packet would set the value
  // back to 0.
  s.stage2str = "15";
  read(OptionFile().set("/STAGE II/", {}));
  EXPECT_EQ(s.stage2str, "15");
  EXPECT_FALSE(s.stage2_active);
}

// -------------------------------------------------------- /SOURCE CATEGORY/

TEST_F(ReaderTest, SourceCodesAreLookedUpAsBoundValues) {
  // The second code has blanks after its colon, and the query must receive it without them.
  read(OptionFile().set("/SOURCE CATEGORY/",
                        {"                   :2260001010", "                   :  2270002003"}));
  ASSERT_EQ(s.sources.size(), 2u);
  EXPECT_EQ(s.sources[1].scc, "2270002003");
  EXPECT_EQ(s.sources[1].description, "Pavers Construction Diesel");
  // Looks through the recorded queries for one that has the code as its only parameter; a code
  // written into the SQL text itself would not be found.
  bool bound = false;
  for (const auto& q : db.queries)
    if (q.sql == scc_lookup_sql && q.params == std::vector<std::string>{"2270002003"}) bound = true;
  EXPECT_TRUE(bound);
  EXPECT_FALSE(db.is_open());
}

// Makes ten-digit codes that differ from each other: 9999910000, 9999910001 and so on.
// program_lookups has no row for them, so each lookup comes back without a result.
std::vector<std::string> invalid_codes(int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i)
    lines.push_back("                   :99999" + std::to_string(10000 + i));
  return lines;
}

TEST_F(ReaderTest, FiveInvalidCodesAreSkippedWithAMessageEach) {
  // A valid code follows the five bad ones and must still be read, so the limit is not reached at
  // five.
  auto lines = invalid_codes(5);
  lines.push_back("                   :2260001010");
  read(OptionFile().set("/SOURCE CATEGORY/", lines));
  ASSERT_EQ(host.messages.size(), 5u);
  EXPECT_EQ(host.messages[0].text, "Invalid SCC code found in /SOURCE CATEGORY/ Packet: \n" +
                                       std::string(27, ' ') + "9999910000\nSkipping this entry.");
  EXPECT_EQ(host.messages[0].kind, MsgKind::Information);
  EXPECT_EQ(s.sources.size(), 1u);
  EXPECT_EQ(outcome.result, ReadResult::read);
}

TEST_F(ReaderTest, SixthInvalidCodeAsksForAnotherFile) {
  // Seven bad codes give six messages: five for single codes, then the one about the packet in
  // place of a sixth, and the seventh code is no longer looked at.
  read(OptionFile().set("/SOURCE CATEGORY/", invalid_codes(7)));
  ASSERT_EQ(host.messages.size(), 6u);
  const std::string corrupt =
      "It appears the /SOURCE CATEGORY/ Packet is corrupt.\nPerhaps the /END/ keyword is "
      "missing.";
  EXPECT_EQ(host.messages[5].text, corrupt);
  EXPECT_EQ(outcome.result, ReadResult::another_file_wanted);
  EXPECT_EQ(outcome.refusal, Refusal::corrupt_sources);
  EXPECT_EQ(outcome.message, corrupt);
  EXPECT_EQ(s.opt_file, "run.opt");  // the window decides what becomes current
  EXPECT_FALSE(db.is_open());
}

TEST_F(ReaderTest, NothingAfterCorruptSourcesIsRead) {
  s.title1str = "KEPT";
  // /OPTIONS/ is moved behind the sources, which are the last regular packet. Had the reader gone
  // on after the sixth bad code, the title would have changed and has_options would be set.
  read(OptionFile()
           .remove("/OPTIONS/")
           .set("/SOURCE CATEGORY/", invalid_codes(6))
           .append_line("/OPTIONS/")
           .append_line("T: old file")
           .append_line("/END/"));
  EXPECT_TRUE(outcome.another_file_wanted());
  EXPECT_FALSE(s.has_options);
  EXPECT_EQ(s.title1str, "KEPT");
  EXPECT_TRUE(s.sources.empty());
  EXPECT_EQ(host.messages.size(), 6u) << "no check of the refused file follows";
  EXPECT_EQ(db.opens, db.closes);
}

// A refused read closes its opening before the window reads the file
// chosen instead, which has one of its own.
TEST_F(ReaderTest, ARefusedReadClosesItsOpeningBeforeTheNextRead) {
  read(OptionFile().set("/SOURCE CATEGORY/", invalid_codes(6)));
  EXPECT_TRUE(outcome.another_file_wanted());
  EXPECT_EQ(db.opens, 1);
  EXPECT_EQ(db.closes, 1);
  EXPECT_FALSE(db.is_open());
  // The second file gets a name of its own, as the window would choose another one. The counts
  // below go on from the first read, hence 2 and 2.
  write_file(dir.file("good.opt"), OptionFile().text());
  s.opt_file = "good.opt";
  outcome = read_option_file(sv);
  EXPECT_EQ(outcome.result, ReadResult::read);
  EXPECT_EQ(s.sources.size(), 1u);
  EXPECT_EQ(db.opens, 2);
  EXPECT_EQ(db.closes, 2);
  EXPECT_FALSE(db.is_open());
}

TEST_F(ReaderTest, LookupFailureIsLoggedAndReadingGoesOn) {
  // Makes queries without a programmed answer fail instead of finding nothing. The region and
  // 2260001010 have their rows and still succeed, so only the lookup of 1234567890 fails; it is
  // logged and not shown as an invalid code.
  db.unknown_query_failure = 3061;
  read(OptionFile().set("/SOURCE CATEGORY/",
                        {"                   :1234567890", "                   :2260001010"}));
  EXPECT_TRUE(logged("get_source_options error Syntax error in query."));
  EXPECT_TRUE(logged("1234567890"));
  EXPECT_EQ(s.sources.size(), 1u);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ReaderTest, ReportsDatabaseThatCannotBeOpenedEndsTheProcess) {
  // The message joins the database path under model_dir and this error number without a blank
  // between them. The end comes without the log line "Ending run".
  db.open_failure = 3024;
  read_fatal(OptionFile().text());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Could not find file/model/reports/reports.mdb3024");
  EXPECT_FALSE(logged("Ending run"));
}

// ------------------------------------------------------ checks and failures

TEST_F(ReaderTest, FileWithoutPacketsIsRejected) {
  // /OTHER/ has the form of a header but is not a known one, so it does not count as a packet.
  read("Written by Calvane interface at x\r\n* a comment\r\n\r\n/OTHER/\r\n/END/\r\n");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "No packets found in the file: " + dir.path() +
                                       "/run.opt\nIt appears that this file is not a CALVANE "
                                       "options file.");
  EXPECT_EQ(host.messages[0].kind, MsgKind::Exclamation);
  EXPECT_EQ(outcome.result, ReadResult::another_file_wanted);
  EXPECT_EQ(outcome.refusal, Refusal::no_packets);
  EXPECT_EQ(outcome.message, host.messages[0].text);
  EXPECT_EQ(s.opt_file, "run.opt");
}

class MandatoryPacket : public ReaderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MandatoryPacket, MissingPacketIsReportedAndAnotherFileWanted) {
  read(OptionFile().remove(GetParam()));
  // A single message: once a packet is found missing, the reader makes no further complaint about
  // the file.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            std::string("Cannot find the ") + GetParam() +
                " packet in the options file.\nThe options file is corrupted.");
  EXPECT_EQ(host.messages[0].kind, MsgKind::Exclamation);
  EXPECT_EQ(outcome.result, ReadResult::another_file_wanted);
  EXPECT_EQ(outcome.refusal, Refusal::missing_packet);
  // ASSERT rather than EXPECT, because the next line reads through the pointer and the test must
  // stop here if it is null.
  ASSERT_NE(outcome.missing, nullptr);
  EXPECT_STREQ(outcome.missing->name, GetParam());
  EXPECT_EQ(s.opt_file, "run.opt");
}

// The seven packets a file cannot do without. Those for growth, deterioration, sources and stage
// II may be absent, as the tests above show.
INSTANTIATE_TEST_SUITE_P(Reader, MandatoryPacket,
                         ::testing::Values("/REGION/", "/ALLOC FILES/", "/EMFAC FILES/",
                                           "/POP FILES/", "/OPTIONS/", "/PERIOD/", "/RUNFILES/"));

TEST_F(ReaderTest, OnlyTheFirstMissingPacketIsReported) {
  // The packets are removed in the opposite order, which makes no difference: the reader's own
  // order of checks decides that /REGION/ is named.
  read(OptionFile().remove("/RUNFILES/").remove("/REGION/"));
  EXPECT_THAT(host.message_texts(),
              ElementsAre("Cannot find the /REGION/ packet in the options file.\nThe options file "
                          "is corrupted."));
  EXPECT_STREQ(outcome.missing->name, "/REGION/");
}

TEST_F(ReaderTest, MissingFileIsReportedInLowerCaseAndChangesNothing) {
  // A successful read comes first, with a deterioration packet added, so that there are flags and
  // sources the failed read could destroy.
  read(OptionFile().set("/DETERIORATE FILES/", {"NOX exhaust        : nox.det"}));
  s.opt_file = "Absent.OPT";
  s.title1str = "kept";
  outcome = read_option_file(sv);
  // Only the path in the message is in lower case; opt_file itself keeps its spelling, as checked
  // below.
  const std::string text = "Cannot find options file: " + lower(dir.path()) + "/absent.opt";
  EXPECT_THAT(host.message_texts(), ElementsAre(text));
  EXPECT_EQ(outcome.result, ReadResult::not_opened);
  EXPECT_EQ(outcome.message, text);
  EXPECT_EQ(s.opt_file, "Absent.OPT");
  EXPECT_EQ(s.title1str, "kept");
  // What the last read found still holds: a save keeps writing its packets.
  EXPECT_TRUE(s.has_deter && s.has_sources && s.stage2_active);
  EXPECT_EQ(s.sources.size(), 1u);
}

TEST_F(ReaderTest, OtherOpenFailuresAreReadErrors) {
  ::mkdir(dir.file("adir.opt").c_str(), 0755);
  // A directory with the name of an option file: the name is found, so the failure is not the one
  // of a missing file, and it gets a message of its own. The result is still not_opened, as no
  // line was read.
  s.opt_file = "adir.opt";
  outcome = read_option_file(sv);
  EXPECT_THAT(host.message_texts(), ElementsAre("Read options error Path/File access error75"));
  EXPECT_EQ(outcome.result, ReadResult::not_opened);
}

TEST_F(ReaderTest, ReadFailureStopsTheRead) {
  s.opt_dir = "/proc/self";
  s.opt_file = "mem";  // opens, but every read fails
  outcome = read_option_file(sv);
  EXPECT_THAT(host.message_texts(), ElementsAre("Read options error Device I/O error57"));
  // The result is failed and not not_opened, since the file could be opened and only the reading
  // broke off.
  EXPECT_EQ(outcome.result, ReadResult::failed);
  EXPECT_EQ(outcome.message, "Read options error Device I/O error57");
}

TEST_F(ReaderTest, ProgramStylePathIsResolvedWithoutRegardToCase) {
  ::mkdir(dir.file("Runs").c_str(), 0755);
  write_file(dir.file("Runs/Base.opt"), OptionFile().text());
  // The backslash and the other letter case must lead to Runs/Base.opt, which exists only under
  // that spelling.
  s.opt_dir = dir.path() + "\\runs";
  s.opt_file = "BASE.OPT";
  outcome = read_option_file(sv);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(outcome.result, ReadResult::read);
  EXPECT_TRUE(s.has_runfiles);
}

TEST_F(ReaderTest, LineEndsOfEitherKindAndNoEndOnTheLastLine) {
  std::string text = OptionFile().text();
  std::string lf;
  // Dropping every carriage return leaves plain LF line ends throughout.
  for (char c : text)
    if (c != '\r') lf += c;
  // A second stage II packet, ended by the end of the file instead of /END/. Its 25 replaces the 0
  // of the first packet, which shows that the last line is read although it has no line end.
  lf += "/STAGE II/\nControl Factor     : 25";  // no line end
  read(lf);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(s.title1str, "BASE RUN");
  EXPECT_EQ(s.stage2str, "25");
}

}  // namespace
}  // namespace cv
