// File > Open as a user meets it, through the menu's keys: the file read,
// a file the reader refuses (the choice of another one, or going back), and
// a file that cannot be opened. Caption, File Status, Save and the status
// display always name the same current file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "base/text.h"
#include "shell/current.h"
#include "support/gui/shell_env.h"

namespace cv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string no_packets_text = "Written by somebody\r\nno packets here\r\n";

class OpenFileTest : public ShellTest {
 protected:
  // Alt+F, then the item's access key, as a user opens the File menu.
  void file_menu(Qt::Key item) {
    gui->show();
    QApplication::setActiveWindow(gui.get());
    QTest::keyClick(gui.get(), Qt::Key_F, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "Alt+F opens no menu";
    ASSERT_EQ(menu->objectName(), "MenuFile");
    QTest::keyClick(menu, item);
  }
  void open(const std::string& path) {
    chooser.setNextFileName(path);
    file_menu(Qt::Key_O);
  }
  std::string caption() const { return gui->windowTitle().toStdString(); }
  // File Status (Help > Current): the label that names the option file.
  std::string file_status_option_line() {
    gui->open_current();
    EXPECT_TRUE(gui->current_window);
    std::string text = gui->current_window->Optionlbl->text().toStdString();
    gui->current_window->close();
    return text;
  }
  std::string model_file(const std::string& name) const { return env.model_dir + "/" + name; }
};

TEST_F(OpenFileTest, OpenReadsTheChosenFileAndNamesItInLowerCase) {
  started();
  write_file(model_file("MyRun.OPT"), shell_option_text("MY RUN"));
  open(model_file("MyRun.OPT"));
  EXPECT_TRUE(host.messages.empty()) << host.message_texts().front();
  EXPECT_EQ(state.opt_file, "MyRun.OPT");
  EXPECT_EQ(state.title1str, "MY RUN");
  EXPECT_EQ(caption(), "US ZTA CALVANE MODEL (myrun.opt)");
  EXPECT_EQ(file_status_option_line(), "Option file " + lower(model_file("myrun.opt")));
  EXPECT_EQ(host.busy_depth, 0);
}

// A file that does not exist is as if it had not been chosen: the file read
// before stays current everywhere, and Save writes it.
TEST_F(OpenFileTest, AFileThatDoesNotExistLeavesTheCurrentFileEverywhere) {
  started();
  open(model_file("nosuch.opt"));
  EXPECT_THAT(host.message_texts(),
              ElementsAre("Cannot find options file: " + lower(model_file("nosuch.opt"))));
  EXPECT_EQ(state.opt_file, "base.opt");
  EXPECT_EQ(state.opt_dir, env.model_dir);
  EXPECT_EQ(caption(), "US ZTA CALVANE MODEL (base.opt)");
  EXPECT_EQ(file_status_option_line(), "Option file " + lower(env.opt_path));

  host.messages.clear();
  state.title1str = "STILL BASE";
  state.options_changed = true;
  file_menu(Qt::Key_S);
  EXPECT_TRUE(host.messages.empty()) << host.message_texts().front();
  EXPECT_THAT(read_file(env.opt_path), HasSubstr("\r\nTitle 1            : STILL BASE\r\n"));
  EXPECT_FALSE(std::filesystem::exists(model_file("nosuch.opt")));

  // Run names it too, in its item and in what it starts.
  ASSERT_TRUE(choose_by_keys(gui.get(), Qt::Key_M, Qt::Key_R));
  EXPECT_EQ(gui->MnuRun->text().toStdString(), "&Run with base.opt");
  ASSERT_EQ(host.started.size(), 1u);
  std::string args;
  for (const std::string& a : host.started[0].args) args += a + " ";
  EXPECT_THAT(args, HasSubstr("base.opt"));
  EXPECT_THAT(args, Not(HasSubstr("nosuch")));
}

TEST_F(OpenFileTest, ARefusedFileAsksForAnotherWhichIsReadInItsPlace) {
  started();
  write_file(model_file("nothing.opt"), no_packets_text);
  write_file(model_file("good.opt"), shell_option_text("GOOD FILE"));
  chooser.setNextFileName(model_file("nothing.opt"));
  chooser.setNextFileName(model_file("good.opt"));  // the reader asks for another file
  file_menu(Qt::Key_O);
  ASSERT_EQ(chooser.shows.size(), 2u);
  EXPECT_EQ(chooser.shows[1].title, "Select new option file ");
  EXPECT_EQ(chooser.shows[1].file_name, "nothing.opt");
  EXPECT_TRUE(chooser.shows[1].cancel_error);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_THAT(host.messages[0].text, HasSubstr("No packets found in the file: "));
  EXPECT_EQ(state.opt_file, "good.opt");
  EXPECT_EQ(state.title1str, "GOOD FILE");
  EXPECT_EQ(caption(), "US ZTA CALVANE MODEL (good.opt)");
}

// The checks are those of the file chosen instead: it is read on its own.
TEST_F(OpenFileTest, OnlyTheRefusedFilesFirstMissingPacketIsReported) {
  started();
  std::string text = shell_option_text();
  for (const char* packet : {"/REGION/\r\nRegion Level       : US TOTAL\r\n/END/\r\n",
                             "/RUNFILES/\r\nMESSAGE            : outputs\\run.msg\r\n"
                             "OUTPUT DATA        : outputs\\run.out\r\n/END/\r\n"})
    text.erase(text.find(packet), std::string(packet).size());
  write_file(model_file("partial.opt"), text);
  write_file(model_file("good.opt"), shell_option_text("GOOD FILE"));
  chooser.setNextFileName(model_file("partial.opt"));
  chooser.setNextFileName(model_file("good.opt"));
  file_menu(Qt::Key_O);
  EXPECT_THAT(host.message_texts(),
              ElementsAre("Cannot find the /REGION/ packet in the options file.\nThe options file "
                          "is corrupted."));
  EXPECT_EQ(chooser.shows.size(), 2u);
  EXPECT_EQ(state.opt_file, "good.opt");
  EXPECT_TRUE(state.has_region && state.has_runfiles);
  EXPECT_EQ(caption(), "US ZTA CALVANE MODEL (good.opt)");
}

// Too many unknown source codes: nothing after them in the refused file
// overwrites the file chosen instead.
TEST_F(OpenFileTest, AFileChosenAfterCorruptSourcesIsNotOverwrittenByTheRefusedOne) {
  started();
  std::string codes;
  for (int i = 0; i < 6; ++i)
    codes += "                   :99999" + std::to_string(10000 + i) + "\r\n";
  write_file(model_file("corrupt.opt"), "/SOURCE CATEGORY/\r\n" + codes + shell_option_text("OLD"));
  write_file(model_file("good.opt"), shell_option_text("GOOD FILE"));
  chooser.setNextFileName(model_file("corrupt.opt"));
  chooser.setNextFileName(model_file("good.opt"));
  file_menu(Qt::Key_O);
  ASSERT_EQ(host.messages.size(), 6u);
  EXPECT_EQ(host.messages[5].text,
            "It appears the /SOURCE CATEGORY/ Packet is corrupt.\nPerhaps the /END/ keyword is "
            "missing.");
  EXPECT_EQ(state.opt_file, "good.opt");
  EXPECT_EQ(state.title1str, "GOOD FILE");
  EXPECT_TRUE(state.sources.empty());
  EXPECT_FALSE(state.sources_active);
  EXPECT_FALSE(db.is_open());
  EXPECT_EQ(caption(), "US ZTA CALVANE MODEL (good.opt)");
}

TEST_F(OpenFileTest, CancelOfTheSecondChoiceGoesBackToTheNamesSaveAsKept) {
  started();
  state.saved_opt_file = "base.opt";
  state.saved_opt_dir = env.model_dir;
  write_file(model_file("nothing.opt"), no_packets_text);
  chooser.setNextFileName(model_file("nothing.opt"));
  chooser.setNextCancel();
  file_menu(Qt::Key_O);
  EXPECT_EQ(chooser.shows.size(), 2u);
  EXPECT_EQ(host.messages.size(), 1u) << "a cancel of the second choice is no failure";
  EXPECT_EQ(state.opt_file, "base.opt");
  EXPECT_EQ(state.opt_dir, env.model_dir);
  EXPECT_EQ(caption(), "US ZTA CALVANE MODEL (base.opt)");
  EXPECT_EQ(file_status_option_line(), "Option file " + lower(env.opt_path));
}

TEST_F(OpenFileTest, CancelWithoutSavedNamesAsksOnceMore) {
  started();
  write_file(model_file("nothing.opt"), no_packets_text);
  write_file(model_file("good.opt"), shell_option_text("GOOD FILE"));
  chooser.setNextFileName(model_file("nothing.opt"));
  chooser.setNextCancel();
  chooser.setNextFileName(model_file("good.opt"));
  file_menu(Qt::Key_O);
  EXPECT_EQ(chooser.shows.size(), 3u);
  EXPECT_EQ(state.opt_file, "good.opt");
  EXPECT_EQ(state.title1str, "GOOD FILE");
  EXPECT_EQ(caption(), "US ZTA CALVANE MODEL (good.opt)");
}

// While another file is wanted, one that cannot be opened is no answer:
// the user is asked again.
TEST_F(OpenFileTest, AMissingFileChosenInsteadOfARefusedOneAsksAgain) {
  started();
  write_file(model_file("nothing.opt"), no_packets_text);
  write_file(model_file("good.opt"), shell_option_text("GOOD FILE"));
  chooser.setNextFileName(model_file("nothing.opt"));
  chooser.setNextFileName(model_file("gone.opt"));
  chooser.setNextFileName(model_file("good.opt"));
  file_menu(Qt::Key_O);
  ASSERT_EQ(chooser.shows.size(), 3u);
  EXPECT_EQ(chooser.shows[2].file_name, "nothing.opt");
  EXPECT_THAT(host.message_texts(),
              ElementsAre(HasSubstr("No packets found in the file: "),
                          "Cannot find options file: " + lower(model_file("gone.opt"))));
  EXPECT_EQ(state.opt_file, "good.opt");
  EXPECT_EQ(caption(), "US ZTA CALVANE MODEL (good.opt)");
}

// Start-up reads the configured file the same way.
TEST_F(OpenFileTest, ARefusedStartingFileAsksForAnother) {
  write_file(env.opt_path, no_packets_text);
  write_file(model_file("good.opt"), shell_option_text("GOOD FILE"));
  env.write_ini();
  chooser.setNextFileName(model_file("good.opt"));
  CVGui& w = start();
  ASSERT_EQ(chooser.shows.size(), 1u);
  EXPECT_EQ(chooser.shows[0].title, "Select new option file ");
  EXPECT_EQ(state.opt_file, "good.opt");
  EXPECT_EQ(state.title1str, "GOOD FILE");
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (good.opt)");
}

}  // namespace
}  // namespace cv::test
