// The files around a batch: the list (the window's Save list and cv-opt's
// --list), the results as CSV and JSON, and the model of a cv-gui.ini.
#include "batch/batch_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "state/config.h"
#include "support/scratch_dir.h"

namespace cv::test {
namespace {

namespace fsys = std::filesystem;
using ::testing::HasSubstr;

TEST(BatchList, RelativeLinesAreTakenFromTheListsFolderAndCommentsSkipped) {
  ScratchDir dir;
  fsys::create_directories(dir.file("runs"));
  // The text mixes CRLF and LF endings with an empty line and one of blanks only, so a carriage
  // return kept at a line's end would spoil the first path. "../other/b.opt" counts from runs/ and
  // comes out as other/b.opt, and the space inside "/abs/c d.opt" belongs to the path.
  write_file(dir.file("runs/a.list"),
             "# winter runs\r\nwinter.opt\r\n\r\n  \n../other/b.opt\n/abs/c d.opt\n");
  EXPECT_EQ(batch::read_list(dir.file("runs/a.list")),
            (std::vector<std::string>{dir.file("runs/winter.opt"), dir.file("other/b.opt"),
                                      "/abs/c d.opt"}));
  // A list that does not exist throws; it must not pass for an empty batch.
  EXPECT_THROW(batch::read_list(dir.file("none.list")), batch::BatchFileError);
}

TEST(BatchList, WritesOneAbsolutePathALineAndReadsItBack) {
  ScratchDir dir;
  // The folder sub is not created, so "sub/.." has to fold away without it being there.
  const std::vector<std::string> files = {dir.file("a.opt"), dir.file("sub/../b c.opt")};
  batch::write_list(dir.file("x.list"), files);
  EXPECT_EQ(read_file(dir.file("x.list")), dir.file("a.opt") + "\n" + dir.file("b c.opt") + "\n");
  EXPECT_EQ(batch::read_list(dir.file("x.list")),
            (std::vector<std::string>{dir.file("a.opt"), dir.file("b c.opt")}));
}

TEST(BatchList, AFailedWriteLeavesTheOldListAndNoOtherFile) {
  ScratchDir dir;
  write_file(dir.file("x.list"), "old\n");
  // A line break inside a path would read back as two lines, "/a" and "b.opt", so the writer
  // refuses it.
  EXPECT_THROW(batch::write_list(dir.file("x.list"), {"/a\nb.opt"}), batch::BatchFileError);
  EXPECT_THROW(batch::write_list(dir.file("no/such/dir/x.list"), {"/a.opt"}),
               batch::BatchFileError);
  EXPECT_EQ(read_file(dir.file("x.list")), "old\n");
  // One entry is x.list itself; a temporary file left behind by the failed write would make it
  // two.
  EXPECT_EQ(std::distance(fsys::directory_iterator(dir.path()), fsys::directory_iterator()), 1);
}

// Filled in by hand, with no engine or disk involved, to hold what is awkward to write out:
// commas, quotes, letters beyond ASCII, and sizes and times that are missing.
batch::Run finished_run() {
  batch::Run r;
  r.option_file = "/m/a,b.opt";
  r.readable = true;
  r.title1 = "SAYS \"HI\", \xE9T\xC9";  // Windows-1252
  r.period = "Annual 2026";
  r.region = "CA, NV";
  r.state = batch::RunState::failed;
  r.status.code = 3;
  r.message_file = "/m/outputs/a.msg";
  r.message = {"/m/outputs/a.msg", 120, std::nullopt};
  r.output_file = "/m/outputs/a.out";
  r.output = {"/m/outputs/a.out", std::nullopt, std::nullopt};
  r.log_file = "/m/a.log";
  r.messages = {{"information", "Invalid SCC code"}};
  return r;
}

TEST(BatchResults, CsvQuotesWhatNeedsItAndWritesUtf8) {
  std::string csv = batch::results_csv({finished_run()});
  EXPECT_THAT(csv, ::testing::StartsWith("file,title1,period,region,state,"));
  // The comma in the path and the quotes in the title call for quoting, while "Annual 2026" with
  // its space does not. Missing values leave their columns empty, so the message file is followed
  // by "120,," and the output file by ",,,".
  EXPECT_THAT(csv, HasSubstr("\r\n\"/m/a,b.opt\",\"SAYS \"\"HI\"\", \xC3\xA9T\xC3\x89\",Annual "
                             "2026,\"CA, NV\",failed,,,,exit 3,,/m/outputs/a.msg,120,,"
                             "/m/outputs/a.out,,,/m/a.log\r\n"));
}

TEST(BatchResults, JsonHoldsNumbersAndTheReadersMessages) {
  // The parser throws on bytes that are not UTF-8, so a title left in Windows-1252 would already
  // fail here.
  nlohmann::json j = nlohmann::json::parse(batch::results_json({finished_run()}));
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0]["exit_code"], 3);
  EXPECT_EQ(j[0]["timed_out"], false);
  EXPECT_EQ(j[0]["title1"], "SAYS \"HI\", \xC3\xA9T\xC3\x89");
  EXPECT_EQ(j[0]["messages"][0]["text"], "Invalid SCC code");
}

TEST(BatchModel, TakesLinesOneTwoAndFourOfCvGuiIni) {
  ScratchDir dir;
  // Each line is a value, a tab and a label. Of "core ignored" only the first word is the program,
  // and the third line's option file has no place in the setup.
  write_file(dir.file("cv-gui.ini"),
             "/opt/model\t:model directory\r\ncore ignored\t:model executable\r\nbase.opt\t:input "
             "option file\r\n/opt/data\t:Data dir\r\n");
  batch::ModelSetup m = batch::read_model_setup(dir.file("cv-gui.ini"));
  EXPECT_EQ(m.model_dir, "/opt/model");
  EXPECT_EQ(m.model_exe, "core");
  EXPECT_EQ(m.data_dir, "/opt/data");
  write_file(dir.file("empty.ini"), "\r\n");
  EXPECT_THROW(batch::read_model_setup(dir.file("empty.ini")), batch::BatchFileError);
  EXPECT_THROW(batch::read_model_setup(dir.file("missing.ini")), batch::BatchFileError);
}

// A cv-gui.ini written by an editor in UTF-8 names the model the window runs:
// the batch takes the same path texts the window's start-up does, so the
// model's native path is the directory on disk, not its bytes encoded twice.
TEST(BatchModel, ReadsAUtf8CvGuiIniAsTheWindowDoes) {
  ScratchDir dir;
  const std::string model_dir = dir.file("mod\xC3\xA8le");  // "modèle" in UTF-8
  // The byte order mark must not become part of the path. Taken as Windows-1252, the bytes C3 A8
  // would be two letters and come out in UTF-8 as C3 83 C2 A8, another directory.
  write_file(dir.file("cv-gui.ini"),
             "\xEF\xBB\xBF" + model_dir + "\t:model directory\r\ncore\t:model executable\r\n");
  batch::ModelSetup m = batch::read_model_setup(dir.file("cv-gui.ini"));
  EXPECT_EQ(m.model_dir, read_config(dir.file("cv-gui.ini")).model_dir);
  EXPECT_EQ(batch::model_directory(m), model_dir);
  EXPECT_EQ(batch::model_program(m), model_dir + "/core");
}

}  // namespace
}  // namespace cv::test
