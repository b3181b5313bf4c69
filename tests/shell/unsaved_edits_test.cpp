// Unsaved edits as a user meets them, through the menus' keys: the caption's
// mark, the Save / Discard / Cancel question before the scenario is given up
// (Exit, the close button, Open, Recent files, the Batch window's Open in
// main window), and the question at Save and Run when the option file was
// changed on the disk since it was read or saved here.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "shell/batch.h"
#include "shell/settings.h"
#include "support/gui/full_scenario.h"

namespace cv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string base_caption = "US ZTA CALVANE MODEL (base.opt)";
const std::string other_caption = "US ZTA CALVANE MODEL (other.opt)";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class UnsavedEditsTest : public FullScenarioTest {
 protected:
  // Scenario > Options, Title 1 typed over, OK.
  void edit_title(const std::string& title, bool confirm = true) {
    QDialog* d = open_by_keys(Qt::Key_S, Qt::Key_O, "Options");
    ASSERT_NE(d, nullptr);
    QLineEdit* f = field(d, "Titleone");
    f->setFocus();
    f->selectAll();
    QTest::keyClick(f, Qt::Key_Delete);
    QTest::keyClicks(f, QString::fromStdString(title));
    QTest::mouseClick(button(d, confirm ? "Command1" : "Command2"), Qt::LeftButton);
    ASSERT_FALSE(d->isVisible());
  }
  std::string caption() const { return gui->windowTitle().toStdString(); }
  static std::string title_line(const std::string& text) {
    return line_of(text, "/OPTIONS/", "Title 1");
  }
  // Another option file beside the current one, titled OTHER RUN.
  std::string other_file() {
    const std::string path = env.model_dir + "/other.opt";
    write_file(path, replaced(full_option_text(), "BASE RUN", "OTHER RUN"));
    return path;
  }
  static void set_modified_time(const std::string& path, const struct timespec& time) {
    const struct timespec times[2] = {time, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
};

TEST_F(UnsavedEditsTest, TheCaptionIsMarkedFromAConfirmedEditUntilASaveOrARead) {
  start_full();
  EXPECT_EQ(caption(), base_caption);
  EXPECT_FALSE(gui->modified());

  edit_title("THROWN AWAY", false);  // Cancel
  EXPECT_EQ(caption(), base_caption);

  edit_title("KEPT TITLE");
  EXPECT_EQ(caption(), "*" + base_caption);
  EXPECT_TRUE(gui->modified());
  // A reopening that changes nothing and is cancelled keeps the mark.
  QDialog* d = open_by_keys(Qt::Key_S, Qt::Key_O, "Options");
  ASSERT_NE(d, nullptr);
  QTest::keyClick(d, Qt::Key_Escape);
  EXPECT_EQ(caption(), "*" + base_caption);

  EXPECT_EQ(title_line(save_by_keys()), "Title 1            : KEPT TITLE");
  EXPECT_EQ(caption(), base_caption);
  EXPECT_FALSE(gui->modified());

  // An edit undone by hand is no edit once the values are those saved.
  edit_title("FOR A WHILE");
  EXPECT_EQ(caption(), "*" + base_caption);
  edit_title("KEPT TITLE");
  EXPECT_EQ(caption(), base_caption);

  // A read clears the mark: the file read is the one the values came from.
  edit_title("DISCARDED");
  host.choices = {1};  // Discard
  chooser.setNextFileName(other_file());
  ASSERT_TRUE(choose_by_keys(gui.get(), Qt::Key_F, Qt::Key_O));
  EXPECT_EQ(host.choice_questions.size(), 1u);
  EXPECT_EQ(caption(), other_caption);
  EXPECT_EQ(state.title1str, "OTHER RUN");
  EXPECT_TRUE(host.messages.empty()) << host.message_texts().front();
}

TEST_F(UnsavedEditsTest, NothingIsAskedWithoutEdits) {
  start_full();
  chooser.setNextFileName(other_file());
  ASSERT_TRUE(choose_by_keys(gui.get(), Qt::Key_F, Qt::Key_O));
  EXPECT_TRUE(host.choice_questions.empty());
  EXPECT_EQ(caption(), other_caption);
}

// --- Giving up the scenario: each command, each answer

enum class GiveUp { Exit, CloseButton, Open, RecentFile, BatchOpen };
enum Answer { save = 0, discard = 1, cancel = 2 };

class GiveUpTest : public UnsavedEditsTest,
                   public ::testing::WithParamInterface<std::tuple<GiveUp, int>> {
 protected:
  // The command, chosen as a user does.
  void give_up(GiveUp command, const std::string& other) {
    switch (command) {
      case GiveUp::Exit: ASSERT_TRUE(choose_by_keys(gui.get(), Qt::Key_F, Qt::Key_X)); break;
      case GiveUp::CloseButton: gui->close(); break;
      case GiveUp::Open:
        chooser.setNextFileName(other);
        ASSERT_TRUE(choose_by_keys(gui.get(), Qt::Key_F, Qt::Key_O));
        break;
      case GiveUp::RecentFile: {
        ASSERT_TRUE(choose_by_keys(gui.get(), Qt::Key_F, Qt::Key_F));
        auto* recent = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(recent, nullptr);
        ASSERT_EQ(recent->objectName(), "MenuRecent");
        QTest::keyClick(recent, Qt::Key_1);
        break;
      }
      case GiveUp::BatchOpen: {
        Batch* batch = gui->batch_window;
        ASSERT_NE(batch, nullptr);
        batch->grdBatch->selectRow(0);
        ASSERT_TRUE(QTest::qWaitFor([batch] { return batch->cmdOpen->isEnabled(); }, 5000));
        QTest::mouseClick(batch->cmdOpen, Qt::LeftButton);
        break;
      }
    }
  }
  // What each command needs before the edit: the other file in the recent
  // files, or in the Batch window's list.
  void prepare(GiveUp command, const std::string& other) {
    if (command == GiveUp::RecentFile)
      gui->settings().add_recent_file(QString::fromStdString(other));
    if (command == GiveUp::BatchOpen) {
      window().set_chooser_factory([other](QWidget*) -> std::unique_ptr<FileChooser> {
        auto chooser = std::make_unique<ScriptedChooser>();
        chooser->setNextFileNames({other});
        return chooser;
      });
      ASSERT_TRUE(choose_by_keys(gui.get(), Qt::Key_B, Qt::Key_S));
      ASSERT_TRUE(gui->batch_window);
    }
  }
};

TEST_P(GiveUpTest, AModifiedScenarioIsSavedDiscardedOrKeptAsAnswered) {
  const auto [command, answer] = GetParam();
  start_full();
  const std::string before = option_bytes();
  const std::string other = other_file();
  prepare(command, other);
  edit_title("UNSAVED TITLE");
  ASSERT_EQ(caption(), "*" + base_caption);
  host.messages.clear();
  host.choices = {answer};

  const bool ends = command == GiveUp::Exit || command == GiveUp::CloseButton;
  if (ends && answer != cancel) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
          host.exit_on_end = true;
          give_up(command, other);
          std::_Exit(3);  // not reached when the program ended
        },
        ::testing::ExitedWithCode(0), HasSubstr("log closed\n"));
  } else {
    give_up(command, other);
    ASSERT_EQ(host.choice_questions.size(), 1u);
    EXPECT_THAT(host.choice_questions[0], HasSubstr("save the changes to base.opt"));
    EXPECT_EQ(host.choice_answers[0], (std::array<std::string, 3>{"&Save", "&Discard", "Cancel"}));
    EXPECT_TRUE(host.messages.empty()) << host.message_texts().front();
  }

  const std::string saved = read_file(env.opt_path);
  if (answer == save) {
    EXPECT_EQ(title_line(saved), "Title 1            : UNSAVED TITLE");
  } else {
    EXPECT_EQ(saved, before);
  }
  if (ends) return;
  if (answer == cancel) {
    EXPECT_EQ(caption(), "*" + base_caption);
    EXPECT_EQ(state.title1str, "UNSAVED TITLE");
    if (command == GiveUp::Open) {
      EXPECT_TRUE(chooser.shows.empty());
    }
  } else {
    EXPECT_EQ(caption(), other_caption);
    EXPECT_EQ(state.title1str, "OTHER RUN");
  }
}

std::string give_up_name(const ::testing::TestParamInfo<std::tuple<GiveUp, int>>& info) {
  static const char* const commands[] = {"Exit", "CloseButton", "Open", "RecentFile", "BatchOpen"};
  static const char* const answers[] = {"Save", "Discard", "Cancel"};
  return std::string(commands[static_cast<int>(std::get<0>(info.param))]) + "_" +
         answers[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, GiveUpTest,
                         ::testing::Combine(::testing::Values(GiveUp::Exit, GiveUp::CloseButton,
                                                              GiveUp::Open, GiveUp::RecentFile,
                                                              GiveUp::BatchOpen),
                                            ::testing::Values(save, discard, cancel)),
                         give_up_name);

// A Save that fails keeps the mark and the scenario: the Open does not go on.
TEST_F(UnsavedEditsTest, ASaveThatFailsCancelsTheOpen) {
  start_full();
  edit_title("CANNOT BE SAVED");
  fs::remove(env.opt_path);
  fs::create_directory(env.opt_path);  // a folder where the file was: the save fails
  host.choices = {save};
  chooser.setNextFileName(other_file());
  ASSERT_TRUE(choose_by_keys(gui.get(), Qt::Key_F, Qt::Key_O));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_THAT(host.messages[0].text, HasSubstr("Error: Cannot save file: "));
  EXPECT_TRUE(chooser.shows.empty());
  EXPECT_EQ(caption(), "*" + base_caption);
  EXPECT_EQ(state.title1str, "CANNOT BE SAVED");
}

// --- The file changed on the disk since it was read

enum class Command { Save, Run };

class ChangedOnDiskTest : public UnsavedEditsTest,
                          public ::testing::WithParamInterface<std::tuple<Command, int>> {};

TEST_P(ChangedOnDiskTest, SaveAndRunAskWhetherToSaveAnywayReloadOrCancel) {
  const auto [command, answer] = GetParam();
  write_script(env.model_exe_path, "exit 0\n");
  start_full();
  edit_title("MINE");
  // Another program rewrites the file: a line of its own packet and a line
  // of a packet changed here.
  const std::string theirs = replaced(replaced(option_bytes(), "kept as it is", "changed by them"),
                                      "SECOND TITLE", "THEIR SECOND TITLE");
  write_file(env.opt_path, theirs);
  host.choices = {answer};

  if (command == Command::Save)
    ASSERT_TRUE(choose_by_keys(gui.get(), Qt::Key_F, Qt::Key_S));
  else
    ASSERT_TRUE(choose_by_keys(gui.get(), Qt::Key_M, Qt::Key_R));

  ASSERT_EQ(host.choice_questions.size(), 1u);
  EXPECT_THAT(host.choice_questions[0], HasSubstr("base.opt has been changed on the disk"));
  EXPECT_EQ(host.choice_answers[0],
            (std::array<std::string, 3>{"Save &anyway", "&Reload", "Cancel"}));
  EXPECT_TRUE(host.messages.empty()) << host.message_texts().front();
  const std::string saved = read_file(env.opt_path);
  if (answer == 0) {
    // Their packet kept; the packet changed here replaces theirs.
    EXPECT_THAT(saved, HasSubstr("/MY OWN PACKET/\r\nchanged by them\r\n/END/\r\n"));
    EXPECT_EQ(title_line(saved), "Title 1            : MINE");
    EXPECT_EQ(line_of(saved, "/OPTIONS/", "Title 2"), "Title 2            : SECOND TITLE");
    EXPECT_EQ(caption(), base_caption);
  } else {
    EXPECT_EQ(saved, theirs);
  }
  if (answer == 1) {
    EXPECT_EQ(state.title1str, "BASE RUN");
    EXPECT_EQ(state.title2str, "THEIR SECOND TITLE");
    EXPECT_EQ(caption(), base_caption);
  }
  if (answer == 2) {
    EXPECT_EQ(state.title1str, "MINE");
    EXPECT_EQ(caption(), "*" + base_caption);
  }
  if (command == Command::Run) {
    EXPECT_EQ(host.started.size(), answer == 0 ? 1u : 0u);
  }
}

std::string changed_name(const ::testing::TestParamInfo<std::tuple<Command, int>>& info) {
  static const char* const answers[] = {"SaveAnyway", "Reload", "Cancel"};
  return std::string(std::get<0>(info.param) == Command::Save ? "Save" : "Run") + "_" +
         answers[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(SaveAndRun, ChangedOnDiskTest,
                         ::testing::Combine(::testing::Values(Command::Save, Command::Run),
                                            ::testing::Values(0, 1, 2)),
                         changed_name);

// The content tells, not the time stamp: a file touched without a change
// is saved without a question; a file changed under its old time stamp
// (a copy that keeps the time) is asked about.
TEST_F(UnsavedEditsTest, TheFilesContentTellsWhetherItChangedNotItsTimeStamp) {
  start_full();
  edit_title("FIRST SAVE");
  set_modified_time(env.opt_path, {1000000000, 0});
  save_by_keys();
  EXPECT_TRUE(host.choice_questions.empty());

  struct stat st {};
  ASSERT_EQ(::stat(env.opt_path.c_str(), &st), 0);
  const std::string theirs = replaced(option_bytes(), "kept as it is", "kept as it IS");
  write_file(env.opt_path, theirs);
  set_modified_time(env.opt_path, st.st_mtim);
  edit_title("SECOND SAVE");
  host.choices = {cancel};
  save_by_keys();
  EXPECT_EQ(host.choice_questions.size(), 1u);
  EXPECT_EQ(read_file(env.opt_path), theirs);
  EXPECT_TRUE(host.messages.empty()) << host.message_texts().front();
}

}  // namespace
}  // namespace cv::test
