// The up-front read of a batch: what each option file holds, files that
// cannot be run, and files that two runs would write.
#include "batch/runs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "batch_fixture.h"

namespace cv::test {
namespace {

namespace fsys = std::filesystem;
using batch::batch_problems;
using batch::read_run;

using BatchRead = BatchTest;

// Only the log lies beside the option file here; the message and output files resolve to the
// model's outputs directory. The test also fixes the starting state, queued, and shows that a
// batch of one valid run yields an empty problem list.
TEST_F(BatchRead, TakesTitlePeriodRegionAndTheFilesTheRunWillWrite) {
  batch::Run r = read_run(option_file("base"), model, db);
  EXPECT_TRUE(r.readable) << r.problem;
  EXPECT_EQ(r.title1, "RUN BASE");
  EXPECT_EQ(r.period, "Seasonal Summer 2026");
  EXPECT_EQ(r.region, "US total");
  EXPECT_EQ(r.option_file, options_dir + "/base.opt");
  EXPECT_EQ(r.message_file, model_dir + "/outputs/base.msg");
  EXPECT_EQ(r.output_file, model_dir + "/outputs/base.out");
  EXPECT_EQ(r.log_file, options_dir + "/base.log");
  EXPECT_EQ(r.state, batch::RunState::queued);
  EXPECT_TRUE(batch_problems({r}).empty());
}

// A bare file name is taken from the option file's own directory, not from the model directory. So
// here.msg becomes options_dir/here.msg.
TEST_F(BatchRead, ARunFileWithoutDirectoryLiesBesideTheOptionFile) {
  write_file(options_dir + "/here.opt", batch_option_text("T", "here.msg", "here.out"));
  batch::Run r = read_run(options_dir + "/here.opt", model, db);
  EXPECT_EQ(r.message_file, options_dir + "/here.msg");
  EXPECT_EQ(r.output_file, options_dir + "/here.out");
}

TEST(LogFile, ReplacesTheExtensionUnlessTheOptionFileIsALog) {
  EXPECT_EQ(batch::log_file_for("/m/base.opt"), "/m/base.log");
  EXPECT_EQ(batch::log_file_for("/m/base"), "/m/base.log");
  EXPECT_EQ(batch::log_file_for("/m/a.b.opt"), "/m/a.b.log");
  EXPECT_EQ(batch::log_file_for("/m/run.log"), "/m/run.log.log");
}

// One case for IsRefusedWithTheReason. The name becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct Unreadable {
  const char* name;
  std::string text;     // the file's contents; empty: no file at all
  std::string problem;  // @FILE@ stands for the file's path
};

// BatchTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class BatchUnreadable : public BatchTest, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(BatchUnreadable, IsRefusedWithTheReason) {
  std::string path = options_dir + "/bad.opt";
  // With empty text nothing is written, so read_run meets a path that does not exist.
  if (!GetParam().text.empty()) write_file(path, GetParam().text);
  batch::Run r = read_run(path, model, db);
  std::string expected = GetParam().problem;
  // The scratch path is known only while the test runs, so the case table holds a placeholder. 6
  // is the length of @FILE@; a case without it, such as Missing, is compared as it stands.
  if (size_t at = expected.find("@FILE@"); at != std::string::npos) expected.replace(at, 6, path);
  EXPECT_FALSE(r.readable);
  EXPECT_EQ(r.problem, expected);
  // The good run goes first, so the refused one is row 2, rows being counted from 1. A size of 1
  // also shows that the good run adds no line. For Missing the whole line is "row 2 (bad.opt)
  // cannot be run: no such file".
  std::vector<std::string> problems = batch_problems({read_run(option_file("good"), model, db), r});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "row 2 (bad.opt) cannot be run: " + expected);
}

// Cuts one packet out of the text, from its header through the next /END/ line. Both must be
// present, because the find results are used directly as offsets.
std::string without(const std::string& text, const std::string& packet) {
  size_t b = text.find(packet);
  size_t e = text.find("/END/\r\n", b);
  // 7 is the length of /END/ (5) plus CR LF (2), so the following packet starts on a fresh line.
  return text.substr(0, b) + text.substr(e + 7);
}

// UnknownDescriptor appends a second /RUNFILES/ packet to a text that is complete by itself, and
// the expected message keeps the blanks that pad the descriptor up to the colon. NoOutputFile has
// the packet but leaves the output name empty, which is a different reason from a packet that is
// absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchUnreadable,
    ::testing::Values(
        Unreadable{"Missing", "", "no such file"},
        Unreadable{"NoPackets", "just text\r\n",
                   "No packets found in the file: " + std::string("@FILE@") +
                       "\nIt appears that this file is not a CALVANE options file."},
        Unreadable{"NoRunfiles", without(batch_option_text("T", "a.msg", "a.out"), "/RUNFILES/"),
                   "Cannot find the /RUNFILES/ packet in the options file.\nThe options file is "
                   "corrupted."},
        Unreadable{
            "UnknownDescriptor",
            batch_option_text("T", "a.msg", "a.out") + "/RUNFILES/\r\nNO SUCH    : x\r\n/END/\r\n",
            "Runfile descriptor not found NO SUCH    "},
        Unreadable{"NoOutputFile", batch_option_text("T", "a.msg", ""),
                   "/RUNFILES/ names no OUTPUT DATA file"}),
    [](const auto& info) { return std::string(info.param.name); });

// The path exists, so the reason has to differ from "no such file".
TEST_F(BatchRead, ADirectoryIsNoOptionFile) {
  batch::Run r = read_run(options_dir, model, db);
  EXPECT_FALSE(r.readable);
  EXPECT_EQ(r.problem, "not a file");
}

TEST_F(BatchRead, EveryFileWrittenByTwoRunsIsListed) {
  // The index is one less than the row number in the messages: runs[1] is row 2 and runs[2] is row
  // 3.
  std::vector<batch::Run> runs = read_runs({"a", "b", "c"});
  // b writes a's message file through another spelling of its path, c
  // writes its output file over b's option file.
  write_file(options_dir + "/b.opt",
             batch_option_text("B", model_dir + "/outputs/../outputs/a.msg", "outputs\\b.out"));
  write_file(options_dir + "/c.opt",
             batch_option_text("C", "outputs\\c.msg", options_dir + "/b.opt"));
  // The runs hold what was read earlier, so both must be read again after their files are
  // rewritten; otherwise the check would still see the old paths.
  runs[1] = read_run(options_dir + "/b.opt", model, db);
  runs[2] = read_run(options_dir + "/c.opt", model, db);
  std::vector<std::string> problems = batch_problems(runs);
  // The test does not depend on the order in which problems are listed. Sorting puts the line
  // under model_dir first, as the two comparisons below expect.
  std::sort(problems.begin(), problems.end());
  ASSERT_EQ(problems.size(), 2u);
  // The path is reported in its plain form: outputs/../outputs/a.msg has become outputs/a.msg.
  EXPECT_EQ(problems[0], model_dir +
                             "/outputs/a.msg is the message file of row 1 (a.opt) and the "
                             "message file of row 2 (b.opt)");
  // An option file is only read by its own run, yet it counts as a claim on the path, since
  // another run would overwrite it.
  EXPECT_EQ(problems[1], options_dir +
                             "/b.opt is the option file of row 2 (b.opt) and the output "
                             "file of row 3 (c.opt)");
}

TEST_F(BatchRead, AFileListedTwiceOrThroughALinkIsAConflict) {
  option_file("a");
  // Both rows reach one directory under two names, so comparing the path texts alone would find no
  // clash of the option files or logs.
  fsys::create_directory_symlink(options_dir, scratch.file("linked"));
  std::vector<batch::Run> runs = {read_run(options_dir + "/a.opt", model, db),
                                  read_run(scratch.file("linked") + "/a.opt", model, db)};
  std::vector<std::string> problems = batch_problems(runs);
  // The option file, its message, output and log file: each written twice.
  EXPECT_EQ(problems.size(), 4u);
  for (const auto& p : problems) EXPECT_NE(p.find("row 1 (a.opt)"), std::string::npos) << p;
}

TEST_F(BatchRead, DifferentFilesWithOneStemHaveTheirOwnLogs) {
  // a.opt and a.txt would share a.log: the batch says so instead of mixing two logs.
  option_file("a");
  // The message and output names differ from those of a.opt, which leaves the log as the single
  // conflict.
  write_file(options_dir + "/a.txt", batch_option_text("T", "outputs\\x.msg", "outputs\\x.out"));
  std::vector<batch::Run> runs = {read_run(options_dir + "/a.opt", model, db),
                                  read_run(options_dir + "/a.txt", model, db)};
  std::vector<std::string> problems = batch_problems(runs);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], options_dir +
                             "/a.log is the log file of row 1 (a.opt) and the log file "
                             "of row 2 (a.txt)");
}

// One Run is used throughout while the file times change, so up_to_date has to look at the files
// on each call.
TEST_F(BatchRead, UpToDateWhenTheOutputIsNewerThanOptionFileAndModel) {
  batch::Run r = read_run(option_file("a"), model, db);
  EXPECT_FALSE(batch::up_to_date(r, model)) << "no output yet";
  // A single reference time keeps the gaps exact: inputs two hours old, output one hour old.
  // Setting the times explicitly avoids waiting and does not depend on the resolution of the file
  // system's clock.
  auto now = fsys::file_time_type::clock::now();
  write_file(r.output_file, "out");
  fsys::last_write_time(r.option_file, now - std::chrono::hours(2));
  fsys::last_write_time(model_dir + "/core", now - std::chrono::hours(2));
  fsys::last_write_time(r.output_file, now - std::chrono::hours(1));
  EXPECT_TRUE(batch::up_to_date(r, model));
  fsys::last_write_time(r.option_file, now);  // the option file was edited since
  EXPECT_FALSE(batch::up_to_date(r, model));
  // The option file is set back first, so that the newer model alone can make the last check fail.
  fsys::last_write_time(r.option_file, now - std::chrono::hours(2));
  fsys::last_write_time(model_dir + "/core", now);  // a new model
  EXPECT_FALSE(batch::up_to_date(r, model));
}

}  // namespace
}  // namespace cv::test
