// The files start-up shares with other programs and other copies: a
// cv-gui.ini that a Linux editor or the demo script wrote in UTF-8, and a
// region.txt that a second copy of the program opens while the first one
// still writes to it.
#include <gtest/gtest.h>

#include <QAction>
#include <algorithm>
#include <filesystem>

#include "dialogs/scenario/period.h"
#include "state/config.h"
#include "support/gui/shell_env.h"

namespace cv::test {
namespace {

namespace fs = std::filesystem;

// --- cv-gui.ini

struct IniCase {
  const char* name;
  std::string bytes;     // a configuration line as it is in the file
  std::string expected;  // the value start-up takes (Windows-1252)
};

class ConfigDecodeTest : public ::testing::TestWithParam<IniCase> {};

TEST_P(ConfigDecodeTest, ReadsUtf8AsUtf8AndAnythingElseAsWindows1252) {
  std::array<std::string, config_line_count> lines = {GetParam().bytes, "calvane.exe", "b.opt",
                                                      "/data", "/x"};
  EXPECT_EQ(config_value(decode_config_lines(lines)[0]), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigDecodeTest,
    ::testing::Values(
        IniCase{"Ascii", "/home/ann/model\t:model directory", "/home/ann/model"},
        IniCase{"Utf8", "/home/jos\xC3\xA9/model\t:model directory", "/home/jos\xE9/model"},
        IniCase{"Utf8WithByteOrderMark", "\xEF\xBB\xBF/home/jos\xC3\xA9/m\t:x", "/home/jos\xE9/m"},
        IniCase{"Windows1252", "/home/jos\xE9/model\t:model directory", "/home/jos\xE9/model"},
        IniCase{"Utf8EuroSign", "/home/\xE2\x82\xAC/m\t:x", "/home/\x80/m"},
        // An overlong form is not UTF-8: the bytes are Windows-1252.
        IniCase{"Overlong", "/home/\xC0\xAF/m\t:x", "/home/\xC0\xAF/m"}),
    [](const auto& info) { return std::string(info.param.name); });

class Utf8InstallationTest : public ShellTest {
 protected:
  // The installation moved into a folder whose name holds an accent, on
  // the disk in UTF-8 as this host names its files.
  void move_into_accented_folder() {
    const std::string accented = env.root.path() + "/jos\xC3\xA9";
    fs::create_directories(accented);
    fs::rename(env.model_dir, accented + "/model");
    fs::rename(env.data_dir, accented + "/data");
    env.model_dir = accented + "/model";
    env.data_dir = accented + "/data";
    env.opt_path = env.model_dir + "/base.opt";
  }
};

TEST_F(Utf8InstallationTest, StartsOnAUtf8ConfigurationAndReadsItsOptionFile) {
  move_into_accented_folder();
  env.write_ini();  // the values as the disk names them: UTF-8
  CVGui& w = start();
  ASSERT_TRUE(host.messages.empty()) << host.messages.front().text;
  EXPECT_EQ(state.model_dir, env.root.path() + "/jos\xE9/model");
  EXPECT_EQ(state.title1str, "BASE RUN");
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (base.opt)");
}

TEST_F(Utf8InstallationTest, StartsOnAWindows1252ConfigurationToo) {
  move_into_accented_folder();
  const std::string dir = env.root.path() + "/jos\xE9";
  env.write_ini({dir + "/model", "calvane.exe", "base.opt", dir + "/data", env.access_exe});
  start();
  ASSERT_TRUE(host.messages.empty()) << host.messages.front().text;
  EXPECT_EQ(state.data_dir, dir + "/data");
  EXPECT_EQ(state.title1str, "BASE RUN");
}

TEST_F(Utf8InstallationTest, TheFirstStartWritesTheConfigurationInUtf8) {
  move_into_accented_folder();
  const std::string dir = env.root.path() + "/jos\xE9";  // as the chooser gives paths
  chooser.setNextFileName(dir + "/model/calvane.exe");
  chooser.setNextFileName(dir + "/model/base.opt");
  chooser.setNextFileName(dir + "/model/new.opt");
  chooser.setNextFileName(dir + "/data/data.me");
  chooser.setNextFileName(env.access_exe);
  start();
  ASSERT_TRUE(host.messages.empty()) << host.messages.front().text;
  const std::string ini = read_file(env.ini_path());
  EXPECT_NE(ini.find(env.model_dir + "\t:model directory\r\n"), std::string::npos) << ini;
  EXPECT_EQ(ini.find('\xE9'), std::string::npos);
  // And the next start reads it back.
  Scenario again;
  RecordingHost host2;
  host2.program_directory = env.home;
  FakeReportsDb db2;
  ScriptedChooser chooser2;
  {
    CVGui w2(again, host2, db2, chooser2);
    w2.startup();
    EXPECT_TRUE(host2.messages.empty()) << host2.messages.front().text;
    EXPECT_EQ(again.model_dir, dir + "/model");
  }
  process_deferred_deletes();
}

// --- region.txt written by two copies

TEST_F(ShellTest, TwoCopiesKeepEachOthersLogLinesWhole) {
  CVGui& first = started();
  Scenario state2;
  RecordingHost host2;
  host2.program_directory = env.home;
  host2.other_copy = true;  // the user goes on (Yes) when asked
  FakeReportsDb db2;
  ScriptedChooser chooser2;
  {
    CVGui second(state2, host2, db2, chooser2);
    second.startup();
    ASSERT_EQ(host2.questions.size(), 1u);
    // The first copy goes on writing to its log while the second runs.
    find_action(&first, "MnuScen1")->trigger();
    find_action(&second, "MnuScen1")->trigger();
    first.period_dialog()->close();
    second.period_dialog()->close();
  }
  process_deferred_deletes();

  const std::string bytes = read_file(env.home + "/region.txt");
  EXPECT_EQ(bytes.find('\0'), std::string::npos) << "a run of NUL bytes in the log";
  const std::vector<std::string> lines = env.log_lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Starting new run"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Period selected"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Entering Period form load"), 2);
  // Each copy's lines in the order it wrote them.
  auto second_start =
      std::find(std::next(std::find(lines.begin(), lines.end(), "Starting new run")), lines.end(),
                "Starting new run");
  EXPECT_NE(second_start, lines.end());
  EXPECT_NE(std::find(second_start, lines.end(), "Period selected"), lines.end());
}

TEST_F(ShellTest, ALoneCopyStartsANewLog) {
  write_file(env.home + "/region.txt", "an old run\n");
  started();
  EXPECT_EQ(env.log_lines().front(), "Starting new run");
}

}  // namespace
}  // namespace cv::test
