// cv-opt save: FILE read, the --state object merged, OUT written with FILE
// as the template; and the failures that leave OUT alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "cli/cv_opt_fixture.h"

namespace cv::cli_test {
namespace {

using ::testing::HasSubstr;

namespace fsys = std::filesystem;

// 86400 seconds is exactly one day after the epoch, which gives 01/02/70 00:00:00 in UTC. New York
// is five hours behind, so a writer that used local time would print 01/01/70 19:00:00 and fail
// against first_line.
const std::map<std::string, std::string> fixed_time = {{"SOURCE_DATE_EPOCH", "86400"},
                                                       {"TZ", "America/New_York"}};
// SOURCE_DATE_EPOCH is shown in UTC whatever the time zone.
const std::string first_line = "Written by Calvane interface at 01/02/70 00:00:00";

// Common fixture of the save tests. The members opt, model and dir come from CvOptTest. The
// derived suites reuse save() and expected_lines() and may point out at another path before they
// call save().
class SaveTest : public CvOptTest {
 protected:
  // Only the two paths are set here and neither file is created. Tests rely on that when they
  // check that OUT does not exist, or when they list the folder and expect to find no state.json
  // in it.
  void SetUp() override {
    CvOptTest::SetUp();
    out = dir.file("out.opt");
    state = dir.file("state.json");
  }

  // Saves with the given state object; returns the lines written.
  std::vector<std::string> save(const std::string& state_json,
                                std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"save", opt, "--out", out};
    // An empty string means that no --state option is passed at all, and then state.json is not
    // written either. The folder listings in later tests hold because they call save("").
    if (!state_json.empty()) {
      write_file(state, state_json);
      args.insert(args.end(), {"--state", state});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult r = run_cv_opt(args, dir.path(), fixed_time);
    // EXPECT is used because the fatal ASSERT macros need a function that returns void. After a
    // failed run the helper therefore goes on and still reads OUT, so a second failure may follow
    // the first one.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    return crlf_lines(read_file(out));
  }

  // The base file as the writer gives it back: the new first line.
  std::vector<std::string> expected_lines(std::vector<std::string> lines) {
    // The argument is a copy, so the caller's lines stay unchanged. It must hold at least one
    // line, since index 0 is written without a check.
    lines[0] = first_line;
    return lines;
  }

  std::string out, state;
};

TEST_F(SaveTest, NothingChangedGivesTheFileBackBelowANewFirstLine) {
  EXPECT_EQ(save(""), expected_lines(base_lines(model)));
  // The raw bytes are looked at here, so the line break after the last line is checked in its own
  // right. With fewer than two bytes in OUT the subtraction would wrap around and substr would
  // throw.
  EXPECT_EQ(read_file(out).substr(read_file(out).size() - 2), "\r\n");
}

// The state names title1str and mintempstr but not title2str. The whole packet is still rewritten,
// so Title 2 comes from the value that was read, which is in upper case.
TEST_F(SaveTest, AChangedOptionsPacketIsRewrittenFromTheState) {
  auto lines =
      save(R"({"options_changed": true, "title1str": "Neue \u00c4ra", "mintempstr": "55"})");
  // The indexes 3, 4 and 10 are positions in the base file, counted from 0. A line added near the
  // top of the fixture's file shifts them, and these expectations must then move with it.
  auto expected = expected_lines(base_lines(model));
  expected[3] = "Title 1            : Neue \xC4ra";  // back in Windows-1252
  expected[4] = "Title 2            : SECOND TITLE";
  expected[10] = "Minimum temper. (F): 55";
  EXPECT_EQ(lines, expected);
}

// The change flag, not the presence of a value, decides whether this packet is rewritten. Without
// options_changed the new title is accepted without an error but has no effect on OUT.
TEST_F(SaveTest, AValueGivenWithoutItsChangeFlagLeavesThePacketAsItStands) {
  EXPECT_EQ(save(R"({"title1str": "Ignored"})"), expected_lines(base_lines(model)));
}

// The numbers in the object are written as words: region_level 1 becomes STATE, period_type 1
// Monthly, sum_type 1 Period total and day_type 0 Weekday. Months count from 0, so month_no 6 is
// July and not June.
TEST_F(SaveTest, RegionsAndPeriodAreWrittenFromTheObject) {
  auto lines = save(R"({
    "region_changed": true, "region_level": 1,
    "regions": [{"code": "06000", "statename": "California", "abbr": "CA", "isState": true},
                {"code": "32000", "statename": "Nevada", "abbr": "NV", "isState": true}],
    "period_changed": true, "period_type": 1, "month_no": 6, "sum_type": 1, "day_type": 0
  })");
  // Labels are padded to 19 characters before the colon: "California" has 10 letters and gets 9
  // blanks. Here the label is the state's name and the value is its code.
  auto expected =
      replace_packet(base_lines(model), "/REGION/",
                     {"/REGION/", "Region Level       : STATE", "California         : 06000",
                      "Nevada             : 32000", "/END/"});
  // This edits the result of the previous replacement, not the base lines again, so that the final
  // comparison covers both packets at once. The object gives neither year nor season; the packet
  // still carries 2020 and an empty season.
  expected = replace_packet(
      expected, "/PERIOD/",
      {"/PERIOD/", "Period type        : Monthly", "Summation type     : Period total",
       "Year of episode    : 2020", "Season of year     : ", "Month of year      : July",
       "Weekday or weekend : Weekday", "/END/"});
  EXPECT_EQ(lines, expected_lines(expected));
}

// Neither key comes with a change flag here: giving the sources array or stage2_active is enough
// to have the packet written. A source line has 19 blanks, a colon and then the code with no blank
// between them. An inactive stage two is written as a control factor of 0.
TEST_F(SaveTest, SourcesAndStageTwoFollowTheObject) {
  auto lines = save(R"({"sources": [{"scc": "2265004010"}], "stage2_active": false})");
  auto expected = replace_packet(base_lines(model), "/SOURCE CATEGORY/",
                                 {"/SOURCE CATEGORY/", "                   :2265004010", "/END/"});
  expected =
      replace_packet(expected, "/STAGE II/", {"/STAGE II/", "Control Factor     : 0", "/END/"});
  EXPECT_EQ(lines, expected_lines(expected));
}

// Three list shapes are covered. An allocation entry is its descriptor, colon included, followed
// directly by the file. An empty growth list leaves just the header and /END/. The emfac list has
// nine fixed places, of which the empty ones produce no line, and index 4 is the BSFC file.
TEST_F(SaveTest, FileListsAreWrittenWhenTheirFlagsAreSet) {
  auto lines = save(R"({
    "alloc_changed": true,
    "alloc_files": [{"descriptor": "Census population  :", "allocfile": "/d/ca_pop.alo"},
                    {"descriptor": "Allocation File    :", "allocfile": "/d/caextra.alo"}],
    "growth_changed": true, "growth_files": [],
    "emfac_changed": true, "emfac_files": ["", "", "", "", "/d/bsfc.emf", "", "", "", ""]
  })");
  auto expected = replace_packet(base_lines(model), "/ALLOC FILES/",
                                 {"/ALLOC FILES/", "Census population  :/d/ca_pop.alo",
                                  "Allocation File    :/d/caextra.alo", "/END/"});
  expected = replace_packet(expected, "/GROWTH FILES/", {"/GROWTH FILES/", "/END/"});
  expected = replace_packet(expected, "/EMFAC FILES/",
                            {"/EMFAC FILES/", "BSFC               : /d/bsfc.emf", "/END/"});
  EXPECT_EQ(lines, expected_lines(expected));
}

// The object printed by show has to be valid input for save as it stands. It also carries keys
// such as opt_dir and messages, so save must accept those even though it refuses unknown keys.
TEST_F(SaveTest, ShowJsonFedBackChangesNothing) {
  RunResult shown = run_cv_opt({"show", opt, "--json"}, dir.path());
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(save(shown.out), expected_lines(base_lines(model)));
}

// The five bytes Windows-1252 leaves undefined travel through JSON as the
// control characters of their number, so a file holding them can be shown,
// edited and saved with them kept.
TEST_F(SaveTest, UndefinedBytesSurviveShowEditSave) {
  std::vector<std::string> lines = base_lines(model);
  // The literal is split after \x81 because a hex escape takes in every hex digit that follows it,
  // and B is one. Written in one piece, \x81B would be read as a single escape. The letters are
  // already in upper case, so the upper-casing on reading does not change them.
  lines[3] =
      "Title 1            : A\x81"
      "B\x8D\x8F\x90\x9D";
  write_opt(lines);
  RunResult shown = run_cv_opt({"show", opt, "--json"}, dir.path());
  ASSERT_EQ(shown.status, 0) << shown.err;
  json state_object = json::parse(shown.out);
  EXPECT_EQ(state_object["title1str"], "A\u0081B\u008D\u008F\u0090\u009D");
  // Without this flag the edited title would be ignored, and the packet would be copied from the
  // file without passing through the conversion back from JSON that this test is about.
  state_object["options_changed"] = true;
  state_object["title2str"] = "EDITED";
  auto saved = save(state_object.dump());
  // Stops the test before indexes 3 and 4 are read from a result that is too short.
  ASSERT_GT(saved.size(), 4u);
  EXPECT_EQ(saved[3],
            "Title 1            : A\x81"
            "B\x8D\x8F\x90\x9D");
  EXPECT_EQ(saved[4], "Title 2            : EDITED");
}

TEST_F(SaveTest, TheStateCanComeFromStdin) {
  // A dash in place of the state file's name selects standard input; the last argument of
  // run_cv_opt is the text fed to it.
  RunResult r = run_cv_opt({"save", opt, "--out", out, "--state", "-"}, dir.path(), fixed_time,
                           R"({"options_changed": true, "title2str": "From stdin"})");
  ASSERT_EQ(r.status, 0) << r.err;
  auto expected = expected_lines(base_lines(model));
  expected[3] = "Title 1            : TEST RUN \xC9T\xC9";  // as read: upper case
  expected[4] = "Title 2            : From stdin";
  EXPECT_EQ(crlf_lines(read_file(out)), expected);
}

TEST_F(SaveTest, AnExistingOutIsReplaced) {
  write_file(out, "old contents\r\n");
  EXPECT_EQ(save(""), expected_lines(base_lines(model)));
  // Nothing but OUT is left beside it (no temporary file).
  std::vector<std::string> names;
  for (const auto& e : fsys::directory_iterator(dir.path())) names.push_back(e.path().filename());
  // directory_iterator returns entries in no fixed order, so the names are sorted before they are
  // compared with a literal list.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"model", "out.opt"}));
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::string& folder) {
  // Lists one level only: a subfolder appears as a name and its contents do not. Anything left
  // behind under an unexpected name therefore shows up in the comparison.
  std::vector<std::string> names;
  for (const auto& e : fsys::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct OutCase {
  const char* name;
  // Set on the file before the save and expected unchanged after it, although the content is new.
  fsys::perms mode;
  const char* link;  // OUT is a link with this text to the file ("@": its absolute path)
};

class SaveKeepsOut : public SaveTest, public ::testing::WithParamInterface<OutCase> {};

TEST_P(SaveKeepsOut, ModeAndLinkStayAndTheFileTheyNameGetsTheContent) {
  const OutCase& c = GetParam();
  // The real file gets a folder of its own, apart from the link. The two listings at the end can
  // then tell a temporary file left beside the link from one left beside the file.
  const std::string folder = dir.make_dir("kept");
  const std::string real = folder + "/real.opt";
  write_file(real, "old contents\r\n");
  fsys::permissions(real, c.mode);
  // The absolute path is not known when the case table is built, so "@" stands for it and is
  // replaced here. Other texts are used as they are, and a null link gives an empty string that is
  // never turned into a link.
  const std::string link_text = c.link && std::string(c.link) == "@" ? real : c.link ? c.link : "";
  if (c.link) {
    out = dir.file("out.opt");
    fsys::create_symlink(link_text, out);
  } else {
    out = real;
  }
  EXPECT_EQ(save(""), expected_lines(base_lines(model)));
  // Reads the file by its own path and not through OUT. If the save had replaced the link with a
  // new file, the check above would pass but this one would still find the old contents.
  EXPECT_EQ(crlf_lines(read_file(real)), expected_lines(base_lines(model)));
  EXPECT_EQ(fsys::status(real).permissions(), c.mode);
  if (c.link) {
    // A rename onto the link's own path would turn it into an ordinary file. The link must survive
    // with its exact text, so "kept/./real.opt" may not come back in a tidied form.
    EXPECT_TRUE(fsys::is_symlink(out));
    EXPECT_EQ(fsys::read_symlink(out), link_text);
  }
  // No temporary file is left beside the link or the file.
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"real.opt"});
  EXPECT_EQ(names_in(dir.path()), c.link ? (std::vector<std::string>{"kept", "model", "out.opt"})
                                         : (std::vector<std::string>{"kept", "model"}));
}

// The modes include 0444: replacing a file by a rename needs write permission on its folder, not
// on the file, so a read-only OUT is still saved to. The case names become parts of test names and
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveKeepsOut,
    ::testing::Values(OutCase{"Mode600", fsys::perms(0600), nullptr},
                      OutCase{"Mode640", fsys::perms(0640), nullptr},
                      OutCase{"Mode444", fsys::perms(0444), nullptr},
                      OutCase{"RelativeLink600", fsys::perms(0600), "kept/real.opt"},
                      OutCase{"RelativeLink640", fsys::perms(0640), "kept/./real.opt"},
                      OutCase{"AbsoluteLink444", fsys::perms(0444), "@"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, ANewOutGetsTheUsualModeUnderTheUmask) {
  // The child process inherits this mask. New files start from 0666, and 0666 without the bits of
  // 027 is 0640. The old mask is put back before the check, so that a failure there does not
  // affect later tests.
  const mode_t old = ::umask(027);
  save("");
  ::umask(old);
  EXPECT_EQ(fsys::status(out).permissions(), fsys::perms(0640));
}

// The kind of file must be found out before OUT is opened: opening a pipe for writing waits until
// a reader appears, and none does here. The link case shows that the kind is taken from the link's
// target, while the message names the path as it was given.
TEST_F(SaveTest, AnOutThatIsNoOrdinaryFileIsRefusedAndLeftAsItIs) {
  const std::string pipe = dir.file("pipe.opt");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  fsys::create_symlink("pipe.opt", dir.file("to-pipe.opt"));
  for (const std::string& target : {pipe, dir.file("to-pipe.opt"), std::string("/dev/null")}) {
    RunResult r = run_cv_opt({"save", opt, "--out", target}, dir.path(), fixed_time);
    EXPECT_EQ(r.status, 1) << target;
    EXPECT_EQ(r.err, "cv-opt: cannot write " + target + ": it is not a regular file\n");
  }
  EXPECT_TRUE(fsys::is_fifo(pipe));
  EXPECT_TRUE(fsys::is_character_file("/dev/null"));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"model", "pipe.opt", "to-pipe.opt"}));
}

// The new file reaches the disk before it takes OUT's place, and the
// rename reaches it after: the file is synced, renamed, then its folder
// synced (seen through a library that records the calls).
TEST_F(SaveTest, TheFileIsSyncedBeforeTheRenameAndTheFolderAfter) {
  const std::string log = dir.file("sync.log");
  std::map<std::string, std::string> env = fixed_time;
  // The preloaded library sees the calls of the child process and writes them to the file named by
  // CVGUI_SYNC_LOG. Both variables go into a copy of the environment, so other tests run without
  // them.
  env["LD_PRELOAD"] = SYNC_TRACE_LIB;
  env["CVGUI_SYNC_LOG"] = log;
  // A sanitizer's runtime would otherwise insist on coming first.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Options already set are kept and the new one is added after a colon. If none are set the
  // string just starts with the colon, which acts as a separator.
  env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
  // The order of the two passes matters: the first creates OUT and leaves it there, which is what
  // makes the second a replacement. The log is removed at the start of each pass so that calls do
  // not add up.
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "OUT replaced" : "OUT new");
    ::unlink(log.c_str());
    RunResult r = run_cv_opt({"save", opt, "--out", out}, dir.path(), env);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(existing == false || exists(out));
    std::vector<std::string> calls;
    std::istringstream lines(read_file(log));
    for (std::string l; std::getline(lines, l);) calls.push_back(l);
    // Exactly three calls are required before the entries are indexed, so an additional sync or
    // rename fails here with the whole log printed.
    ASSERT_EQ(calls.size(), 3u) << read_file(log);
    // "rename " is 7 characters long, so the first path starts at 7 and ends before the next
    // blank. For "rename /t/CV00AF.TMP /t/out.opt" that blank is at 20, which gives a length of
    // 13. A blank in the test folder's path would cut the name short.
    const std::string temp = calls[1].substr(7, calls[1].find(' ', 7) - 7);
    EXPECT_THAT(temp, ::testing::MatchesRegex(".*/CV[0-9A-F]{4}\\.TMP"));
    // A synced descriptor's path has its links resolved.
    const std::string folder = fsys::canonical(dir.path()).string();
    // The log has the resolved folder for a sync but the path as given for a rename. The part of
    // temp after the test folder, such as "/CV00AF.TMP", is therefore put behind the resolved
    // folder before comparing.
    EXPECT_EQ(calls[0], "fsync " + folder + temp.substr(dir.path().size()));
    EXPECT_EQ(calls[1], "rename " + temp + " " + out);
    EXPECT_EQ(calls[2], "fsync " + folder);
  }
}

// A folder whose name holds a backslash is one folder: the file in it is
// read and the new file saved beside it, even when the path split at the
// backslash names another file.
TEST_F(SaveTest, AFolderWithABackslashInItsNameIsOneFolder) {
  // The first is a single folder with a backslash in its name, the second a folder b inside a
  // folder a. Both get an s.opt, so a path split at the backslash would find a file and not fail
  // by itself; the differing titles reveal which one was read.
  const std::string spelled = dir.file("a\\b"), split = dir.file("a/b");
  fsys::create_directories(spelled);
  fsys::create_directories(split);
  write_file(spelled + "/s.opt", crlf(base_lines(model)));
  std::vector<std::string> other = base_lines(model);
  other[3] = "Title 1            : THE OTHER FILE";
  write_file(split + "/s.opt", crlf(other));
  // Neither folder has the reports of a model directory, so the model directory is named
  // explicitly.
  RunResult shown = run_cv_opt({"show", spelled + "/s.opt", "--json", "--model-dir", model},
                               dir.path(), fixed_time);
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(json::parse(shown.out)["title1str"], "TEST RUN \xC3\x89T\xC3\x89");
  RunResult saved =
      run_cv_opt({"save", spelled + "/s.opt", "--out", spelled + "/out.opt", "--model-dir", model},
                 dir.path(), fixed_time);
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_TRUE(exists(spelled + "/out.opt"));
  EXPECT_FALSE(exists(split + "/out.opt"));
}

// An unknown run file descriptor ends the program with status 2 and the reader's message alone,
// unlike the refused files below, which give status 1 and a further line from cv-opt. The message
// shows the first 11 characters of the descriptor, so "NO SUCH THING" is cut to "NO SUCH THI".
TEST_F(SaveTest, AReaderThatEndsTheProgramWritesNothing) {
  write_opt(replace_packet(base_lines(model), "/RUNFILES/",
                           {"/RUNFILES/", "NO SUCH THING      : x", "/END/"}));
  RunResult r = run_cv_opt({"save", opt, "--out", out}, dir.path(), fixed_time);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Runfile descriptor not found NO SUCH THI\n");
  EXPECT_FALSE(exists(out));
}

// A file the program refuses (it would ask the user for another one) is no
// template: nothing is written, OUT is left as it was, and the status is 1.
struct RefusedCase {
  const char* name;
  // Turns the lines of the base file into the refused ones. It takes them by value, so a case may
  // change them or ignore them altogether.
  std::function<std::vector<std::string>(std::vector<std::string>)> edit;
  const char* message;  // the start of the reader's message
};

std::vector<std::string> invalid_sources(std::vector<std::string> lines) {
  std::vector<std::string> packet{"/SOURCE CATEGORY/"};
  // Gives six distinct codes, 9999910000 to 9999910005, each in the usual source line layout, so
  // the packet is well formed and just its codes are at fault.
  for (int i = 0; i < 6; ++i)
    packet.push_back("                   :99999" + std::to_string(10000 + i));
  packet.push_back("/END/");
  return replace_packet(std::move(lines), "/SOURCE CATEGORY/", packet);
}

// The first case drops the base file entirely, the second removes a packet by replacing it with
// nothing, and the third fills one with invalid codes. Lambdas and the plain function can stand
// side by side because the field is a std::function.
const RefusedCase refused_cases[] = {
    {"NoPackets",
     [](auto) {
       return std::vector<std::string>{"Written by somebody", "notes"};
     },
     "No packets found in the file: "},
    {"MissingPeriod", [](auto l) { return replace_packet(l, "/PERIOD/", {}); },
     "Cannot find the /PERIOD/ packet in the options file."},
    {"CorruptSources", invalid_sources, "It appears the /SOURCE CATEGORY/ Packet is corrupt."},
};

class SaveRefused : public SaveTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SaveRefused, WritesNothingAndFailsWithTheReadersMessage) {
  write_opt(GetParam().edit(base_lines(model)));
  // OUT exists beforehand with known contents, so the test can tell a file left alone from one
  // that was truncated, removed or rewritten.
  write_file(out, "old contents\r\n");
  RunResult r = run_cv_opt({"save", opt, "--out", out}, dir.path(), fixed_time);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr(GetParam().message));
  EXPECT_THAT(r.err,
              HasSubstr("cv-opt: nothing written to " + out +
                        ": the program would ask for another option file than " + opt + "\n"));
  // The reader's message explains the refusal and has to come before cv-opt's own closing line.
  EXPECT_LT(r.err.find(GetParam().message), r.err.find("cv-opt: nothing written"));
  EXPECT_EQ(read_file(out), "old contents\r\n");
  std::vector<std::string> names;
  for (const auto& e : fsys::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"model", "out.opt"})) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveRefused, ::testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ letter case

class SaveLetterCase : public SaveTest, public ::testing::WithParamInterface<bool> {};

// The lines of the packet named header, through its /END/.
std::vector<std::string> packet_of(const std::vector<std::string>& lines,
                                   const std::string& header) {
  // If the header is missing, both searches end at the end of the lines and the result is empty,
  // so a caller that indexes it must know the packet is there. Without an /END/ the result runs to
  // the last line.
  auto start = std::find(lines.begin(), lines.end(), header);
  auto end = std::find(start, lines.end(), "/END/");
  return {start, end == lines.end() ? end : end + 1};
}

TEST_P(SaveLetterCase, FileNamesAreLowerCasedOnlyWhenCaseInsensitive) {
  bool insensitive = GetParam();
  // In the insensitive mode the folders are lowered along with the file name: /Data/POP/CA.pop
  // becomes /data/pop/ca.pop. The descriptor keeps its capitals and its trailing blank either way.
  auto lines = save(
      R"({"pop_changed": true,
      "pop_files": [{"descriptor": "Population File    : ", "allocfile": "/Data/POP/CA.pop"}]})",
      insensitive ? std::vector<std::string>{"--case-insensitive"} : std::vector<std::string>{});
  EXPECT_EQ(packet_of(lines, "/POP FILES/"),
            (std::vector<std::string>{"/POP FILES/",
                                      std::string("Population File    : ") +
                                          (insensitive ? "/data/pop/ca.pop" : "/Data/POP/CA.pop"),
                                      "/END/"}));
  // Values that are no file names keep their case in both modes.
  EXPECT_EQ(packet_of(lines, "/MY OWN PACKET/")[1], "Anything at all    : Kept As Is");
}

INSTANTIATE_TEST_SUITE_P(Modes, SaveLetterCase, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Insensitive" : "Kept"; });

// ----------------------------------------------------------------- errors

struct SaveError {
  const char* name;
  std::string state_json;         // written to state.json when not empty
  std::vector<std::string> args;  // after "save"; %OPT%, %OUT%, %STATE%, %MODEL% replaced
  std::string message;            // part of the one line on stderr
  bool usage = false;             // a usage error adds a hint line
};

const SaveError save_errors[] = {
    {"OutIsFile", "", {"%OPT%", "--out", "%OPT%"}, "OUT must differ from FILE"},
    {"OutIsFileSpelledOtherwise",
     "",
     {"%OPT%", "--out", "%MODEL%/../model/./base.opt"},
     "OUT must differ from FILE"},
    {"OutIsFileInOtherCase",
     "",
     {"%OPT%", "--out", "%MODEL%/BASE.OPT"},
     "OUT must differ from FILE"},
    {"OutIsALinkToFile", "", {"%OPT%", "--out", "%MODEL%/link.opt"}, "OUT must differ from FILE"},
    {"NoSuchFile", "", {"%MODEL%/none.opt", "--out", "%OUT%"}, "no such file: "},
    {"NoSuchStateFile",
     "",
     {"%OPT%", "--out", "%OUT%", "--state", "%MODEL%/none.json"},
     "no such file: "},
    {"NotJson",
     "{\"title1str\": ",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "not valid JSON"},
    {"NotAnObject",
     "[1, 2]",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "expected an object"},
    {"UnknownKey",
     R"({"title3str": "x"})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"title3str\": unknown key"},
    {"TextOfWrongType",
     R"({"title1str": 5})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"title1str\": expected a text"},
    {"LineBreakInValue",
     R"({"title1str": "a\r\n/END/"})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"title1str\": line breaks"},
    {"TextWindows1252CannotHold",
     R"({"title1str": "Ozone \u6a21"})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"title1str\": has characters that Windows-1252 cannot hold"},
    {"RegionCodeWindows1252CannotHold",
     R"({"regions": [{"code": "06037", "county": "\u0141\u00f3d\u017a"}]})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"regions[0].county\": has characters"},
    {"NumberOutOfRange",
     R"({"month_no": 12})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"month_no\": expected a whole number from 0 to 11"},
    {"NumberOfWrongType",
     R"({"period_type": "1"})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"period_type\""},
    {"FlagOfWrongType",
     R"({"alloc_changed": "yes"})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"alloc_changed\""},
    {"RegionWithoutCode",
     R"({"regions": [{"county": "X"}]})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"regions[0].code\": is missing"},
    {"RegionCodeTwice",
     R"({"regions": [{"code": "06037"}, {"code": "06037"}]})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"regions[1].code\""},
    {"AllocFileTwice",
     R"({"alloc_files": [{"allocfile": "/a.alo"}, {"allocfile": "/A.ALO"}]})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"alloc_files[1].allocfile\""},
    {"EmfacOfEightEntries",
     R"({"emfac_files": ["", "", "", "", "", "", "", ""]})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"emfac_files\": expected an array of 9"},
    {"NumberBeyondWhatJsonHolds",
     R"({"regions": [{"code": "06037"}], "month_no": 1e400})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"month_no\": number overflow"},
    {"NumberBeyondWhatJsonHoldsInAList",
     R"({"regions": [{"code": "06037"}, {"code": "06075", "isState": -1e999}]})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"regions[1].isState\": number overflow"},
    {"FlagBeyondALongLong",
     R"({"stage2_active": 18446744073709551615})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"stage2_active\": expected true or false"},
    {"NumberBeyondALongLong",
     R"({"month_no": 18446744073709551615})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"month_no\": expected a whole number from 0 to 11"},
    // Values whose written line would not read back as the same value.
    {"DescriptorThatEndsThePacket",
     R"({"alloc_changed": true, "alloc_files": [{"descriptor": "/END/x:", "allocfile": "/a.alo"}]})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"alloc_files[0].descriptor\": would end the packet"},
    {"DescriptorWithoutColon",
     R"({"pop_files": [{"descriptor": "Population", "allocfile": "/p.pop"}]})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"pop_files[0].descriptor\": a descriptor ends with its colon"},
    {"DescriptorWithTextAfterItsColon",
     R"({"alloc_files": [{"descriptor": "Census: pop :", "allocfile": "/a.alo"}]})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"alloc_files[0].descriptor\": a descriptor ends at its first colon"},
    {"FileWithAColonAndNoDescriptor",
     R"({"alloc_files": [{"allocfile": "c:/a.alo"}]})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"alloc_files[0].allocfile\": a file without descriptor may hold no colon"},
    {"RegionCodeThatEndsThePacket",
     R"({"regions": [{"code": " /end/ "}]})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"regions[0].code\": would end the /REGION/ packet"},
    {"RegionCodeThatIsALevel",
     R"({"regions": [{"code": "county"}]})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"regions[0].code\": would be read as the region level"},
    {"SccLongerThanRead",
     R"({"sources": [{"scc": "226000101022600010101"}]})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"sources[0].scc\": is longer than the 20 characters read"},
    {"SccWithLeadingBlank",
     R"({"sources": [{"scc": " 2260001010"}]})",
     {"%OPT%", "--out", "%OUT%", "--state", "%STATE%"},
     "key \"sources[0].scc\": would lose its leading blanks"},
    {"OutInMissingDirectory", "", {"%OPT%", "--out", "%MODEL%/none/out.opt"}, "cannot write "},
    {"OutIsADirectory", "", {"%OPT%", "--out", "%MODEL%/reports"}, "cannot write "},
    {"OutMissing", "", {"%OPT%"}, "--out OUT is missing", true},
    {"JsonOptionIsNotSaves",
     "",
     {"%OPT%", "--out", "%OUT%", "--json"},
     "unknown option --json",
     true},
};

class SaveErrors : public SaveTest, public ::testing::WithParamInterface<SaveError> {};

TEST_P(SaveErrors, OneLineOnStderrAndNothingWritten) {
  const SaveError& c = GetParam();
  // Made for every case although only OutIsALinkToFile uses it, which is why the count of files at
  // the end has to leave links out.
  fsys::create_symlink(opt, model + "/link.opt");
  if (!c.state_json.empty()) write_file(state, c.state_json);
  std::vector<std::string> args{"save"};
  // Takes a copy of the argument, because the table is constant and the placeholders are replaced
  // in place.
  for (std::string a : c.args) {
    for (auto [from, to] : {std::pair<std::string, std::string>{"%OPT%", opt},
                            {"%OUT%", out},
                            {"%STATE%", state},
                            {"%MODEL%", model}}) {
      // Replaces the first occurrence of each placeholder, which suffices as no argument repeats
      // one. "%MODEL%/BASE.OPT" becomes the model folder's path followed by /BASE.OPT.
      if (auto at = a.find(from); at != std::string::npos) a.replace(at, from.size(), to);
    }
    args.push_back(a);
  }
  // Several cases aim OUT at FILE itself under another spelling, so the option file is compared
  // before and after the run.
  std::string before = read_file(opt);
  RunResult r = run_cv_opt(args, dir.path(), fixed_time);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, HasSubstr(c.message));
  // A usage error prints a hint line as well, so the count of exactly one line applies to the
  // other cases only.
  if (!c.usage) {
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(read_file(opt), before);
  EXPECT_FALSE(exists(out));
  size_t files = 0;
  // is_regular_file follows links, so link.opt would count as a file without the second condition.
  // Subfolders do not count either, which leaves base.opt as the one expected file.
  for (const auto& e : fsys::directory_iterator(model))
    files += e.is_regular_file() && !e.is_symlink();
  EXPECT_EQ(files, 1u) << "a file was left in the model directory";
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveErrors, ::testing::ValuesIn(save_errors),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------- non-ASCII paths

// A model directory whose name has an accented letter: the file system
// spells it in UTF-8, the option file and the scenario in Windows-1252.
class AccentedPathTest : public SaveTest {
 protected:
  // The base class must be set up first, because the reports database is copied from its model
  // directory. The option file is stored under the UTF-8 path but its lines contain the
  // Windows-1252 spelling, so the program has to convert between them to find its files.
  void SetUp() override {
    SaveTest::SetUp();
    accented = dir.file("mod\xC3\xA8le");   // "modèle"
    accented_text = dir.file("mod\xE8le");  // the same in Windows-1252
    fsys::create_directories(accented + "/reports");
    fsys::copy_file(model + "/reports/reports.mdb", accented + "/reports/reports.mdb");
    lines = base_lines(accented_text);
    write_file(accented + "/base.opt", crlf(lines));
  }
  // accented is used to reach the folder on disk; accented_text is meant for file contents and
  // names no existing folder.
  std::string accented, accented_text;
  std::vector<std::string> lines;
};

TEST_F(AccentedPathTest, ShowFindsTheFileAndItsDatabaseAndPrintsThePathsInUtf8) {
  RunResult r = run_cv_opt({"show", accented + "/base.opt", "--json"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  json j = json::parse(r.out);
  EXPECT_EQ(j["opt_dir"], accented);
  EXPECT_EQ(j["opt_file"], "base.opt");
  EXPECT_EQ(j["regions"][0]["county"], "Los Angeles");  // modèle/reports/reports.mdb
  EXPECT_EQ(j["alloc_files"][0]["allocfile"], accented + "/data/allocate/ca_const.alo");
  EXPECT_EQ(j["messages"], json::array());
}

// The file is given without a folder and the program is started inside the accented one, so
// opt_dir has to come from the working directory and still be printed in UTF-8.
TEST_F(AccentedPathTest, ShowWithARelativeFileInTheAccentedDirectory) {
  RunResult r = run_cv_opt({"show", "base.opt", "--json"}, accented);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json::parse(r.out)["opt_dir"], accented);
}

// Both the folder and the new file's name have accents. Afterwards the folder must hold exactly
// two regular files, base.opt and the saved copy; reports is a directory and is not counted.
TEST_F(AccentedPathTest, SaveWritesOutInTheAccentedDirectoryFromTheTemplateThere) {
  const std::string target = accented + "/copie \xC3\xA9t\xC3\xA9.opt";  // "copie été.opt"
  RunResult r =
      run_cv_opt({"save", accented + "/base.opt", "--out", target}, dir.path(), fixed_time);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(crlf_lines(read_file(target)), expected_lines(lines));
  size_t files = 0;
  for (const auto& e : fsys::directory_iterator(accented)) files += e.is_regular_file();
  EXPECT_EQ(files, 2u) << "a temporary file was left beside OUT";
}

TEST_F(AccentedPathTest, APathWindows1252CannotHoldIsRefused) {
  const std::string cjk = dir.file("\xE6\xA8\xA1\xE5\x9E\x8B");  // two CJK characters
  fsys::create_directories(cjk);
  // The option file really exists there, so show cannot fail merely because a file is missing.
  write_file(cjk + "/base.opt", crlf(lines));
  // The first run has the unusable path as its input, the second just as its OUT with the ordinary
  // option file as input. Both sides of the path conversion are therefore covered.
  for (std::vector<std::string> args : {std::vector<std::string>{"show", cjk + "/base.opt"},
                                        {"save", opt, "--out", cjk + "/out.opt"}}) {
    RunResult r = run_cv_opt(args, dir.path(), fixed_time);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_THAT(r.err, HasSubstr("characters that Windows-1252 cannot hold")) << args[0];
  }
  EXPECT_FALSE(exists(cjk + "/out.opt"));
}

}  // namespace
}  // namespace cv::cli_test
