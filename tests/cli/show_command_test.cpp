// cv-opt show: the scenario read from hand-made option files, as JSON and
// as labelled lines; the reader's messages; the paths that end the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cli/cv_opt_fixture.h"

namespace cv::cli_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Every key of the JSON object, in the order printed: the flags of the
// packets in the order of their table.
const std::vector<std::string> every_key = {
    "title1str",       "title2str",      "humidstr",        "fulrvpstr",      "pcoxygenstr",
    "so2gasstr",       "so2dieselstr",   "so2cngstr",       "mintempstr",     "maxtempstr",
    "avgtempstr",      "altitudestr",    "stage2str",       "stage2_active",  "period_type",
    "sum_type",        "episode_year",   "season_no",       "month_no",       "day_type",
    "region_level",    "regions",        "sources_active",  "sources",        "alloc_files",
    "pop_files",       "growth_files",   "emfac_files",     "deter_files",    "run_files",
    "msg_file_dir",    "msg_file_name",  "out_data_dir",    "out_data_name",  "has_region",
    "has_alloc",       "has_emfac",      "has_deter",       "has_growth",     "has_pop",
    "has_options",     "has_period",     "has_runfiles",    "has_sources",    "has_stage2",
    "region_changed",  "alloc_changed",  "emfac_changed",   "growth_changed", "pop_changed",
    "options_changed", "period_changed", "sources_changed", "stage2_changed", "opt_dir",
    "opt_file",        "messages"};

// The keys are collected through ordered_json, which keeps the order of the text; plain json would
// sort them by name and hide a change of order. The status is asserted first because parse throws
// on text that is not JSON.
TEST_F(CvOptTest, JsonCarriesEveryKeyOfTheStateInOrder) {
  RunResult r = run_cv_opt({"show", opt, "--json"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto shown = nlohmann::ordered_json::parse(r.out);
  std::vector<std::string> keys;
  for (const auto& [k, v] : shown.items()) keys.push_back(k);
  EXPECT_EQ(keys, every_key);
}

TEST_F(CvOptTest, JsonShowsTheValuesAsTheReaderStoresThem) {
  json j = show_json();
  // The two bytes C3 89 are an accented capital E. The escape \x89 ends at the T because T is not
  // a hexadecimal digit; a letter from A to F there would be read as part of the escape.
  EXPECT_EQ(j["title1str"], "TEST RUN \xC3\x89T\xC3\x89");  // upper-cased, UTF-8
  EXPECT_EQ(j["altitudestr"], "LOW");
  // Comparisons here are typed: the fields whose names end in str, and the year, are JSON strings,
  // while the types and the season, month and day are numbers. "25" would not equal 25.
  EXPECT_EQ(j["stage2str"], "25");
  EXPECT_EQ(j["stage2_active"], true);
  EXPECT_EQ(j["period_type"], 2);
  EXPECT_EQ(j["sum_type"], 0);
  EXPECT_EQ(j["episode_year"], "2020");
  EXPECT_EQ(j["season_no"], 3);
  // The month counts from zero, so June, the sixth month, is 5.
  EXPECT_EQ(j["month_no"], 5);  // an empty month is June
  EXPECT_EQ(j["day_type"], 1);
  EXPECT_EQ(j["region_level"], 2);
  EXPECT_EQ(j["opt_dir"], model);
  EXPECT_EQ(j["opt_file"], "base.opt");
  // An absent key would read as null through this non-const json, and null differs from an empty
  // array, so this also fails if the key is gone.
  EXPECT_EQ(j["messages"], json::array());
}

TEST_F(CvOptTest, JsonRegionsAreCompletedFromTheCountyTable) {
  json j = show_json();
  // The size is asserted before the indexing because a non-const json array grows with nulls when
  // it is read past its end.
  ASSERT_EQ(j["regions"].size(), 2u);
  // The outer parentheses are needed: the commas inside braces would otherwise split the macro's
  // arguments. Each inner pair starts with a string, which makes json build an object and not an
  // array.
  EXPECT_EQ(j["regions"][0], (json{{"code", "06037"},
                                   {"county", "Los Angeles"},
                                   {"statename", "California"},
                                   {"abbr", "CA"},
                                   {"isState", false}}));
  EXPECT_EQ(j["regions"][1]["county"], "San Francisco");
}

TEST_F(CvOptTest, JsonListsTheSourcesAndFiles) {
  json j = show_json();
  EXPECT_EQ(j["sources_active"], true);
  // json::array states the outer list outright, so that its single element, two pairs that each
  // start with a string, becomes an object inside an array.
  EXPECT_EQ(j["sources"],
            (json::array({{{"scc", "2270002000"},
                           {"description", "All Construction Construction Diesel"}}})));
  // The descriptor is kept as the file has it, spelling, padding and colon included: 20
  // characters, after which the value begins.
  EXPECT_EQ(j["alloc_files"],
            (json::array({{{"descriptor", "Contruction empl.  :"},
                           {"allocfile", model + "/data/allocate/ca_const.alo"}}})));
  EXPECT_EQ(j["pop_files"][0]["descriptor"], "Population File    :");
  EXPECT_EQ(j["growth_files"], json::array({model + "/data/growth/nation.grw"}));
  // The list has a fixed nine places and the position tells the kind of file. Places 0 and 4 are
  // filled while 1 is empty, so an absent file must leave an empty string and not move the later
  // ones up.
  ASSERT_EQ(j["emfac_files"].size(), 9u);
  EXPECT_EQ(j["emfac_files"][0], model + "/data/emsfac/exhthc.emf");
  EXPECT_EQ(j["emfac_files"][4], model + "/data/emsfac/bsfc.emf");
  EXPECT_EQ(j["emfac_files"][1], "");
  // Nine empty strings, not an empty list, stand for a scenario without deterioration files;
  // has_deter is false for the same file.
  EXPECT_EQ(j["deter_files"], json(std::vector<std::string>(9, "")));
  ASSERT_EQ(j["run_files"].size(), 9u);
  // Place 5 holds the message file's full path, and msg_file_dir and msg_file_name are the same
  // path split at its last slash.
  EXPECT_EQ(j["run_files"][5], model + "/outputs/run.msg");
  EXPECT_EQ(j["msg_file_dir"], model + "/outputs");
  EXPECT_EQ(j["msg_file_name"], "run.msg");
  EXPECT_EQ(j["out_data_name"], "run.out");
}

TEST_F(CvOptTest, JsonFlagsTellWhichPacketsWereFound) {
  json j = show_json();
  for (const char* k : {"has_region", "has_alloc", "has_emfac", "has_growth", "has_pop",
                        "has_options", "has_period", "has_runfiles", "has_sources", "has_stage2"})
    EXPECT_EQ(j[k], true) << k;
  EXPECT_EQ(j["has_deter"], false);
  // A file that has just been read counts as unedited. Seven of the nine changed flags are
  // covered; those of the sources and of stage II are left out of this check.
  for (const char* k : {"options_changed", "period_changed", "region_changed", "alloc_changed",
                        "pop_changed", "growth_changed", "emfac_changed"})
    EXPECT_EQ(j[k], false) << k;
}

TEST_F(CvOptTest, RunFileNamesWithoutADirectoryGetTheOptionFilesDirectory) {
  auto lines = base_lines(model);
  // rfind with position 0 can match only at the start of the line, so this is a test for a prefix.
  // The line is replaced whole, with the value again after the 20 characters of the descriptor.
  for (auto& l : lines)
    if (l.rfind("MESSAGE", 0) == 0) l = "MESSAGE            : run.msg";
  write_opt(lines);
  json j = show_json();
  // The base file has its message file under outputs; with the directory gone, the name is joined
  // to the directory of the option file, and both the split and the full form must show it.
  EXPECT_EQ(j["msg_file_dir"], model);
  EXPECT_EQ(j["run_files"][5], model + "/run.msg");
}

TEST_F(CvOptTest, RelativeRunFileDirectoriesAreUnderTheModelDirectory) {
  auto lines = base_lines(model);
  for (auto& l : lines)
    if (l.rfind("OUTPUT DATA", 0) == 0) l = "OUTPUT DATA        : outputs\\run.out";
  write_opt(lines);
  std::string other = dir.file("elsewhere");
  // Moving the model directory would also move where related files are looked for, so --db keeps
  // the lookups on the database that the fixture laid out.
  json j = show_json({"--model-dir", other, "--db", model + "/reports/reports.mdb"});
  // The backslash of the option file has become a slash, and the relative directory hangs under
  // --model-dir, not under the option file's own directory. The file name is checked apart, on the
  // next line.
  EXPECT_THAT(j["run_files"][6].get<std::string>(), StartsWith(other + "/outputs"));
  EXPECT_EQ(j["out_data_name"], "run.out");
}

// ---------------------------------------------------------------- messages

struct MessageCase {
  const char* name;
  // Receives the lines of the valid base file by value and returns the lines to write, so a case
  // can change one packet or ignore its input and return a different file.
  std::function<std::vector<std::string>(std::vector<std::string>)> edit;
  std::string kind;
  // The table is built before a fixture exists, when the scratch path is not yet known; hence the
  // placeholder, which the test fills in.
  std::string text;  // "%FILE%" stands for the option file's full path
};

// Replacing a packet by no lines removes it together with its header and its /END/.
std::vector<std::string> without_packet(std::vector<std::string> lines, const std::string& h) {
  return replace_packet(std::move(lines), h, {});
}

// Each case must give exactly one message, since the tests compare the whole list. The lambdas
// take auto and are fixed to a vector of strings when stored in edit.
const MessageCase message_cases[] = {
    {"MissingPeriod", [](auto l) { return without_packet(l, "/PERIOD/"); }, "exclamation",
     "Cannot find the /PERIOD/ packet in the options file.\nThe options file is corrupted."},
    {"InvalidScc",
     [](auto l) {
       // One known code stands before the unknown one, so a single message shows that the good
       // entry passes and the bad one alone is reported.
       return replace_packet(l, "/SOURCE CATEGORY/",
                             {"/SOURCE CATEGORY/", "                   :2270002000",
                              "                   :9999999999", "/END/"});
     },
     "information",
     "Invalid SCC code found in /SOURCE CATEGORY/ Packet: \n" + std::string(27, ' ') +
         "9999999999\nSkipping this entry."},
    {"NoPackets",
     [](auto) {
       // No line here is a packet header. The reader must say so once, and not report each absent
       // packet in turn.
       return std::vector<std::string>{"Written by Calvane interface at x", "notes"};
     },
     "exclamation",
     "No packets found in the file: %FILE%\nIt appears that this file is not a CALVANE options "
     "file."},
};

// Runs every message case through both output forms, which gives six tests from three cases.
class ShowMessages : public CvOptTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ShowMessages, JsonCarriesTheMessageAndTheFileStaysCurrent) {
  const MessageCase& c = GetParam();
  write_opt(c.edit(base_lines(model)));
  json j = show_json();
  std::string text = c.text;
  // Six is the length of %FILE%. Only the first occurrence is replaced, and texts without the
  // placeholder pass through unchanged.
  if (auto at = text.find("%FILE%"); at != std::string::npos) text.replace(at, 6, opt);
  // The size is asserted so that element 0 exists before it is compared; the dump shows what came
  // instead.
  ASSERT_EQ(j["messages"].size(), 1u) << j["messages"].dump();
  EXPECT_EQ(j["messages"][0], (json{{"kind", c.kind}, {"text", text}}));
  // The selection of another file behaves as a cancelled one.
  EXPECT_EQ(j["opt_file"], "base.opt");
  EXPECT_EQ(j["opt_dir"], model);
}

TEST_P(ShowMessages, PlainOutputPrintsTheMessageOnStderr) {
  const MessageCase& c = GetParam();
  write_opt(c.edit(base_lines(model)));
  RunResult r = run_cv_opt({"show", opt}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // Cuts the text at the first newline or placeholder, whichever comes first. For NoPackets this
  // leaves "No packets found in the file: ", which needs no path filled in.
  std::string first_line = c.text.substr(0, c.text.find_first_of("%\n"));
  EXPECT_THAT(r.err, HasSubstr(first_line));
  // A message does not stop the command: the status is 0 and the scenario is still printed, with
  // the messages kept off stdout.
  EXPECT_THAT(r.out, HasSubstr("Option file        : " + opt));
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique,
// which binds the name field of each new case.
INSTANTIATE_TEST_SUITE_P(Cases, ShowMessages, ::testing::ValuesIn(message_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------ ending the program

struct EndingCase {
  const char* name;
  std::string header;
  // The full replacement, from the header line to /END/, for the packet that header names.
  std::vector<std::string> packet;
  std::string message;
};

// These texts are compared exactly. In the first case the leading space shifts the descriptor, so
// the message has two blanks after "found", one of them from the line itself, and then keeps three
// trailing blanks. WEEKLY shows that the value is upper-cased before it is looked up.
const EndingCase ending_cases[] = {
    {"UnknownRunfileDescriptor",
     "/RUNFILES/",
     {"/RUNFILES/", " MESSAGE           : run.msg", "/END/"},
     "Runfile descriptor not found  MESSAGE   "},
    {"UnknownPeriodType",
     "/PERIOD/",
     {"/PERIOD/", "Period type        : Weekly", "Summation type     : Typical day",
      "Year of episode    : 2020",
      "Season of year     : ", "Month of year      : ", "Weekday or weekend : Weekday", "/END/"},
     "Period type not recognized WEEKLY6"},
    {"UnknownRegionLevel",
     "/REGION/",
     {"/REGION/", "Region Level       : PLANET", "/END/"},
     "Region PLANET is not known. Correct base.opt and retry"},
};

// Combine pairs each of the three cases with both output forms, so six tests run.
class ShowEnding : public CvOptTest,
                   public ::testing::WithParamInterface<std::tuple<EndingCase, bool>> {};

TEST_P(ShowEnding, MessageGoesToStderrAndTheStatusIs2) {
  const auto& [c, as_json] = GetParam();
  write_opt(replace_packet(base_lines(model), c.header, c.packet));
  std::vector<std::string> args{"show", opt};
  if (as_json) args.push_back("--json");
  RunResult r = run_cv_opt(args, dir.path());
  EXPECT_EQ(r.status, 2);
  // With --json too, stdout stays empty: the program ends before a partial object could be
  // printed.
  EXPECT_EQ(r.out, "");
  // The message stands alone, without the "cv-opt: " prefix that the status 1 errors below carry.
  EXPECT_EQ(r.err, c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, ShowEnding,
                         ::testing::Combine(::testing::ValuesIn(ending_cases), ::testing::Bool()),
                         [](const auto& info) {
                           // The suffix keeps the names unique, since each case appears twice. The
                           // conversion to std::string is what lets + join the two texts.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Json" : "Plain");
                         });

// ------------------------------------------------------------------ errors

TEST_F(CvOptTest, AMissingFileIsOneLineAndStatus1) {
  RunResult r = run_cv_opt({"show", "nothing.opt", "--json"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The path is reported as it was typed, not resolved against the current directory, and --json
  // does not turn the error into JSON.
  EXPECT_EQ(r.err, "cv-opt: no such file: nothing.opt\n");
}

// The option file itself is good here, so the failure comes from the database alone; a path given
// by --db is not quietly passed over.
TEST_F(CvOptTest, AMissingDatabaseGivenByDbIsAnError) {
  RunResult r = run_cv_opt({"show", opt, "--db", "none.mdb"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "cv-opt: no such file: none.mdb\n");
}

// A wrong command line is a failure like any other, whatever the command:
// status 1 (2 means only that the reader ended the program).
TEST_F(CvOptTest, WrongArgumentsAreRefused) {
  // A database that exists, so that the sql cases fail for their arguments and not for a missing
  // file.
  const std::string db = model + "/reports/reports.mdb";
  // The first element spells out its type so that the list's type can be deduced; the other braces
  // are converted to it.
  for (std::vector<std::string> args : {std::vector<std::string>{"show"},
                                        {"show", opt, "--out", "x.opt"},
                                        {"show", opt, "--frobnicate"},
                                        {"show", opt, opt},
                                        {"show", opt, "--db"},
                                        {"save", opt},
                                        {"sql"},
                                        {"sql", "SELECT 1"},
                                        {"sql", "--db", db},
                                        {"sql", "--db", db, "SELECT 1", "--frobnicate"},
                                        {"sql", "--db", db, "SELECT ?", "--param"},
                                        {"unknown"}}) {
    // The arguments joined into one line tell which command line failed, as the loop shares one
    // test.
    std::string line;
    for (const auto& a : args) line += a + ' ';
    RunResult r = run_cv_opt(args, dir.path());
    EXPECT_EQ(r.status, 1) << line;
    EXPECT_EQ(r.out, "") << line;
    EXPECT_NE(r.err, "") << line;
  }
}

// Help goes to stdout with status 0. The loop also shows that --help is taken before the required
// arguments are checked, since "show" alone is refused above.
TEST_F(CvOptTest, HelpPrintsTheUsage) {
  RunResult r = run_cv_opt({"--help"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("cv-opt show FILE"));
  EXPECT_THAT(r.out, HasSubstr("cv-opt save FILE --out OUT"));
  EXPECT_THAT(r.out, HasSubstr("cv-opt sql --db PATH"));
  EXPECT_THAT(r.out, HasSubstr("Exit status: 0 done; 1 a failure or a wrong command line"));
  // Each command's --help prints the same text.
  for (const char* command : {"show", "save", "sql"})
    EXPECT_EQ(run_cv_opt({command, "--help"}, dir.path()).out, r.out) << command;
}

// ------------------------------------------------------------ other forms

TEST_F(CvOptTest, PlainOutputShowsTheScenarioInUtf8) {
  RunResult r = run_cv_opt({"show", opt}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(r.out, HasSubstr("Title 1            : TEST RUN \xC3\x89T\xC3\x89\n"));
  // The same file gives period_type 2 and region_level 2 in JSON; the plain form prints their
  // words, Seasonal and COUNTY.
  EXPECT_THAT(r.out, HasSubstr("Period type        : Seasonal\n"));
  EXPECT_THAT(r.out, HasSubstr("Region level       : COUNTY\n"));
  EXPECT_THAT(r.out, HasSubstr("06037 Los Angeles CA (California)\n"));
  EXPECT_THAT(r.out, HasSubstr("2270002000  All Construction Construction Diesel\n"));
}

TEST_F(CvOptTest, TheDatabaseCanBeGivenElsewhere) {
  // With the database moved away from the model's reports folder, names can be found only through
  // --db.
  std::filesystem::rename(model + "/reports/reports.mdb", dir.file("lookups.mdb"));
  json j = show_json({"--db", dir.file("lookups.mdb")});
  EXPECT_EQ(j["regions"][0]["county"], "Los Angeles");
  EXPECT_EQ(j["sources"].size(), 1u);
}

TEST_F(CvOptTest, RelativeFileIsTakenFromTheCurrentDirectory) {
  // The current directory is the model's here, and the bare name must still come out with a full
  // opt_dir.
  RunResult r = run_cv_opt({"show", "base.opt", "--json"}, model);
  ASSERT_EQ(r.status, 0) << r.err;
  json j = json::parse(r.out);
  EXPECT_EQ(j["opt_dir"], model);
  EXPECT_EQ(j["opt_file"], "base.opt");
}

TEST_F(CvOptTest, AFileWithADriveLetterIsFoundThroughTheDriveMap) {
  // CVGUI_DRIVE_Q maps Q: to the scratch directory, and WINEPREFIX points into it as well, so the
  // Wine set-up of the machine plays no part. The upper-case name must still find base.opt.
  RunResult r = run_cv_opt({"show", "Q:\\MODEL\\BASE.OPT", "--json"}, dir.path(),
                           {{"CVGUI_DRIVE_Q", dir.path()}, {"WINEPREFIX", dir.file("no-wine")}});
  ASSERT_EQ(r.status, 0) << r.err;
  json j = json::parse(r.out);
  // The directory and name are shown as given, with the drive letter and backslashes, not as the
  // path found on disk.
  EXPECT_EQ(j["opt_dir"], "Q:\\MODEL");
  EXPECT_EQ(j["opt_file"], "BASE.OPT");
  EXPECT_EQ(j["regions"][0]["county"], "Los Angeles");  // Q:\MODEL\reports\reports.mdb
}

// ------------------------------------------------------------ letter case

enum class CaseMode { Kept, Flag, Env };

class ShowLetterCase : public CvOptTest, public ::testing::WithParamInterface<CaseMode> {};

// The allocation path is absolute and of mixed case, so the model directory cannot alter it and a
// change of case shows in both the folder and the name.
TEST_P(ShowLetterCase, FileNamesKeepTheirCaseUnlessCaseInsensitive) {
  auto lines = replace_packet(base_lines(model), "/ALLOC FILES/",
                              {"/ALLOC FILES/", "Contruction empl.  :/Data/CA_Const.alo", "/END/"});
  write_opt(lines);
  std::vector<std::string> extra;
  std::map<std::string, std::string> env;
  if (GetParam() == CaseMode::Flag) extra.push_back("--case-insensitive");
  if (GetParam() == CaseMode::Env) env["CV_CASE_INSENSITIVE"] = "1";
  json j = show_json(extra, env);
  // The flag and the environment variable must have the same effect: the whole path is
  // upper-cased, folders included.
  std::string expected = GetParam() == CaseMode::Kept ? "/Data/CA_Const.alo" : "/DATA/CA_CONST.ALO";
  EXPECT_EQ(j["alloc_files"][0]["allocfile"], expected);
  EXPECT_EQ(j["title1str"], "TEST RUN \xC3\x89T\xC3\x89");  // upper-cased in both modes
}

INSTANTIATE_TEST_SUITE_P(Modes, ShowLetterCase,
                         ::testing::Values(CaseMode::Kept, CaseMode::Flag, CaseMode::Env),
                         [](const auto& info) {
                           switch (info.param) {
                             case CaseMode::Kept: return "Kept";
                             case CaseMode::Flag: return "Flag";
                             case CaseMode::Env: return "Env";
                           }
                           // Reached only by a value outside the enum; it gives the lambda a
                           // result on that path too.
                           return "";
                         });

}  // namespace
}  // namespace cv::cli_test
