// The status display of the main window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <filesystem>

#include "base/text.h"
#include "shell/status_text.h"
#include "support/gui/shell_env.h"

namespace cv::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> status_lines(CVGui& w) {
  std::vector<std::string> lines;
  std::string text = w.VerLbl->text().toStdString();
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  // Runs even without a line feed, so an empty label gives one empty line; "a\nb" leaves start at
  // 2 and adds "b".
  lines.push_back(text.substr(start));
  return lines;
}

class StatusTest : public ShellTest {
 protected:
  // The file must already exist, as the result of file_info is dereferenced; the time is read from
  // the disk because it differs with each run.
  std::string time_of(const std::string& path) {
    return host.format_time(file_info(path)->modified);
  }
};

TEST_F(StatusTest, BeforeTheFirstRunTheLinesEndAfterTheFileNames) {
  CVGui& w = started();
  EXPECT_EQ(status_lines(w), (std::vector<std::string>{
                                 "Simulation Run Title       : BASE RUN",
                                 "Current Message File     : run.msg",
                                 "Current Output Data File : run.out",
                             }));
  EXPECT_TRUE(w.View_Msg->isHidden());
  EXPECT_FALSE(w.View_Msg->isEnabled());
  EXPECT_EQ(host.current_dir(), env.model_dir);
}

TEST_F(StatusTest, ExistingFilesGetSizeAndTimeAndShowTheViewButton) {
  CVGui& w = started();
  // 12-character name, 4-digit size: 3 blanks, 3 blanks, the size.
  state.msg_file_name = "abcdefgh.msg";
  write_file(env.model_dir + "/outputs/abcdefgh.msg", std::string(1234, 'x'));
  // 1-character name: at most 12 blanks.
  state.out_data_name = "o";
  write_file(env.model_dir + "/outputs/o", std::string(5, 'y'));
  w.show_status();
  auto lines = status_lines(w);
  // The name and its blanks fill 15 columns (12 + 3), the blanks and the size 7 (3 + 4).
  EXPECT_EQ(lines[1], "Current Message File     : abcdefgh.msg" + std::string(3, ' ') +
                          std::string(3, ' ') + "1234 bytes " +
                          time_of(env.model_dir + "/outputs/abcdefgh.msg"));
  // Filling 15 columns would take 14 blanks here, but 12 is the limit; the size gets 7 - 1 = 6.
  EXPECT_EQ(lines[2], "Current Output Data File : o" + std::string(12, ' ') + std::string(6, ' ') +
                          "5 bytes " + time_of(env.model_dir + "/outputs/o"));
  EXPECT_FALSE(w.View_Msg->isHidden());
  EXPECT_TRUE(w.View_Msg->isEnabled());
}

TEST_F(StatusTest, LongNamesAndLargeFilesGetNoDetails) {
  CVGui& w = started();
  // 16 characters, one more than the 15 columns; the file is tiny, so only its name can suppress
  // the details.
  state.msg_file_name = "sixteen-chars.ms";
  write_file(env.model_dir + "/outputs/sixteen-chars.ms", "x");
  state.out_data_name = "big.out";
  write_file(env.model_dir + "/outputs/big.out", "");
  // Sets the length without writing the data: 8 digits, one more than the 7 columns, under a short
  // name.
  fs::resize_file(env.model_dir + "/outputs/big.out", 12345678);
  w.show_status();
  auto lines = status_lines(w);
  EXPECT_EQ(lines[1], "Current Message File     : sixteen-chars.ms");
  EXPECT_EQ(lines[2], "Current Output Data File : big.out");
  // The message file exists: the button is shown though its details are not.
  EXPECT_FALSE(w.View_Msg->isHidden());
}

TEST_F(StatusTest, FilesOutsideTheOutputsFolderShowTheirDirectoryInLowerCase) {
  CVGui& w = started();
  // Run.MSG is never written there, so no size or time is expected after the path.
  state.msg_file_dir = env.root.make_dir("Elsewhere");
  state.msg_file_name = "Run.MSG";
  w.show_status();
  EXPECT_EQ(status_lines(w)[1],
            "Current Message File     : " + lower(env.root.path() + "/Elsewhere/Run.MSG"));
}

TEST(ShownFile, OutputsFolderIsComparedWithoutRegardToCaseOrSeparator) {
  EXPECT_EQ(shown_file("C:\\MODEL\\OUTPUTS", "RUN.MSG", "c:\\model"), "run.msg");
  EXPECT_EQ(shown_file("/home/ann/model/Outputs", "run.msg", "/home/ann/model"), "run.msg");
  // The model folder itself is not its outputs folder, so the directory stays.
  EXPECT_EQ(shown_file("/home/ann/model", "run.msg", "/home/ann/model"), "/home/ann/model/run.msg");
  EXPECT_EQ(shown_file("C:\\RUNS", "A.MSG", "C:\\MODEL"), "c:\\runs\\a.msg");
}

TEST_F(StatusTest, ViewMessageFileStartsTheEditorOnTheMessageFile) {
  CVGui& w = started();
  write_file(env.model_dir + "/outputs/run.msg", "done");
  w.show_status();
  // click() does nothing on a disabled button, so the file has to exist before show_status().
  ASSERT_TRUE(w.View_Msg->isVisible());
  w.View_Msg->click();
  EXPECT_EQ(host.editors, std::vector<std::string>{env.model_dir + "/outputs/run.msg"});
}

TEST_F(StatusTest, EditorThatCannotStartIsReported) {
  CVGui& w = started();
  host.start_failure = 53;
  // Called directly, because the button starts out hidden and disabled while there is no message
  // file.
  w.view_message_file();
  // Stops the test here if the list is empty, before messages[0] is read.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Problem starting Notepad\nMake sure notepad.exe exists and is in your path.");
  EXPECT_EQ(host.messages[0].kind, MsgKind::Exclamation);
  EXPECT_EQ(host.messages[0].title, "US ZTA CALVANE MODEL");
}

}  // namespace
}  // namespace cv::test
