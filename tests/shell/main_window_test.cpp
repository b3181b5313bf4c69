// The main window: menus, keys, the hidden diagnostic elements, Exit, and
// the small windows of the Help and Batch menus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "base/text.h"
#include "platform/fs.h"
#include "platform/qt/qt_text.h"
#include "shell/about.h"
#include "shell/batch.h"
#include "shell/current.h"
#include "shell/frmdiag.h"
#include "support/gui/shell_env.h"
#include "support/scripted_chooser.h"

namespace cv::test {
namespace {

namespace fs = std::filesystem;

using MainWindowTest = ShellTest;

// One menu as the test expects it. The strings are literals, so the rows own nothing. A separator
// is still listed under its object name, as in {"MnuFiles3", ""}, because separators have names
// that are checked too.
struct MenuRow {
  const char* menu;
  std::vector<std::pair<const char*, const char*>> items;  // name, caption ("" separator)
};

// The table is compared with the real menu bar position by position, so a moved item fails just as
// a renamed one does. Captions keep their & marks, which means that a changed access key also
// fails.
TEST_F(MainWindowTest, MenusHoldEveryItemInOrder) {
  CVGui& w = window();
  const std::vector<MenuRow> table = {
      {"&File",
       {{"MnuFiles0", "&Open..."},
        {"MnuFiles1", "&Save"},
        {"MnuFiles2", "Save &as..."},
        {"MnuFiles3", ""},
        {"MnuExit", "E&xit"},
        {"MnuRecentSeparator", ""},
        {"MnuRecent", "Recent &files"}}},
      {"&Scenario",
       {{"MnuScen0", "&Options"},
        {"MnuScen1", "&Period"},
        {"MnuScen2", "&Region"},
        {"MnuScen3", "&Sources"}}},
      {"&Model", {{"MnuRun", "&Run with filename.ext"}, {"MnuAcc", "Re&ports"}}},
      {"&Advanced options",
       {{"mnuadvopt0", "Geographic &Allocation"},
        {"mnuadvopt1", "&Temporal Allocation"},
        {"mnuadvopt2", "&Growth"},
        {"mnuadvopt3", "&Equip. Population"},
        {"mnuadvopt4", "&Phase In"},
        {"mnuadvopt5", "Emission &Factors"},
        {"mnuadvopt6", "&Deterioration Factors"},
        {"mnuadvopt7", "A&ctivity"},
        {"mnuadvopt8", "&Optional Output"}}},
      {"&Batch", {{"MnuBatch0", "&Select option files"}, {"MnuBatch1", "&Run Batch"}}},
      {"&Help",
       {{"MnuHelp", "&Help"},
        {"MnuAbout", "&About"},
        {"MnuCur", "&Current"},
        {"MnuDiag", "&Diag"}}},
  };
  QList<QAction*> menus = w.menuBar()->actions();
  // Both sizes are asserted, not just expected, because the loops index the table by the position
  // in the menu. With an extra menu or item they would read past the end of a row.
  ASSERT_EQ(menus.size(), static_cast<qsizetype>(table.size()));
  for (size_t m = 0; m < table.size(); ++m) {
    // Adds the menu's caption to a failure below; a bare item index would not say which menu it
    // belongs to.
    SCOPED_TRACE(table[m].menu);
    EXPECT_EQ(menus[qsizetype(m)]->text().toStdString(), table[m].menu);
    QList<QAction*> items = menus[qsizetype(m)]->menu()->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(table[m].items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
      const auto& [name, caption] = table[m].items[size_t(i)];
      EXPECT_EQ(items[i]->objectName().toStdString(), name);
      // An empty caption has the terminating zero as its first character, so this test is false
      // for separators and the else branch asks the action itself.
      if (*caption) {
        EXPECT_EQ(items[i]->text().toStdString(), caption);
      } else {
        EXPECT_TRUE(items[i]->isSeparator());
      }
    }
  }
  EXPECT_EQ(w.MenuModel->objectName(), "MenuModel");
  EXPECT_EQ(w.View_Msg->text(), "&View Message File");
  EXPECT_EQ(w.CmdDiag->text(), "Diag");
  EXPECT_EQ(w.windowTitle(), "US ZTA CALVANE MODEL");
}

TEST_F(MainWindowTest, LogoIsCentredHorizontally) {
  CVGui& w = started();
  // An empty label could be centred as well, so the picture has to be there before its position
  // means anything.
  ASSERT_FALSE(w.Picture1->pixmap().isNull());
  QWidget* central = w.centralWidget();
  // Integer rounding can put the two centres one pixel apart. A picture 40 wide in a widget 100
  // wide starts at 30 and ends at 69, so its centre is 49, while half the width is 50.
  EXPECT_NEAR(w.Picture1->geometry().center().x(), central->width() / 2, 1);
}

TEST_F(MainWindowTest, ModelMenuNamesTheOptionFileInTheRunItem) {
  CVGui& w = started();
  state.opt_file = "Summer.OPT";
  // The caption is renewed when the menu is about to show. Emitting the signal does the same
  // without opening a popup, and it has to be emitted again after each change of the option file.
  emit w.MenuModel->aboutToShow();
  EXPECT_EQ(w.MnuRun->text(), "&Run with summer.opt");
  state.opt_file = "R&D.opt";
  emit w.MenuModel->aboutToShow();
  // An & in the file name would be read by Qt as the mark of an access key, so such a name is
  // replaced by fixed words. Other names appear in lower case, as Summer.OPT does above.
  EXPECT_EQ(w.MnuRun->text(), "&Run with Current file");
}

TEST_F(MainWindowTest, F11SwitchesTheDiagnosticElements) {
  CVGui& w = started();
  // isHidden() reports the widget's own hidden state, whereas isVisible() would also depend on its
  // parents being shown.
  EXPECT_TRUE(w.LstRegionB->isHidden());
  EXPECT_TRUE(w.LstDiag->isHidden());
  EXPECT_TRUE(w.CmdDiag->isHidden());
  QTest::keyClick(&w, Qt::Key_F11);
  EXPECT_FALSE(w.LstRegionB->isHidden());
  EXPECT_FALSE(w.LstDiag->isHidden());
  EXPECT_FALSE(w.CmdDiag->isHidden());
  QTest::keyClick(&w, Qt::Key_F11);
  EXPECT_TRUE(w.LstRegionB->isHidden());
  EXPECT_TRUE(w.LstDiag->isHidden());
  EXPECT_TRUE(w.CmdDiag->isHidden());
}

TEST_F(MainWindowTest, DiagButtonListsSelectedStatesAndWorkingRegions) {
  CVGui& w = started();
  state.selected_states.add(std::make_shared<std::string>("CA"), "CA");
  state.selected_states.add(std::make_shared<std::string>("NV"), "NV");
  auto la = std::make_shared<RegionCls>(RegionCls{"06037", "Los Angeles", "California", "CA"});
  state.regions_work.add(la, la->code);
  // The button starts hidden, so F11 has to bring it out before it can be clicked.
  QTest::keyClick(&w, Qt::Key_F11);
  // The row left over from before shows that the click refills the list: with plain appending the
  // count would be 3, not 2.
  w.LstDiag->addItem("stale");
  QTest::mouseClick(w.CmdDiag, Qt::LeftButton);
  ASSERT_EQ(w.LstDiag->count(), 2);
  EXPECT_EQ(w.LstDiag->item(0)->text(), "CA");
  EXPECT_EQ(w.LstDiag->item(1)->text(), "NV");
  ASSERT_EQ(w.LstRegionB->count(), 1);
  // The region's name and its state are joined with nothing between them.
  EXPECT_EQ(w.LstRegionB->item(0)->text(), "Los AngelesCalifornia");
}

TEST_F(MainWindowTest, F12OpensTheOptionFileOfTheModelDirectory) {
  CVGui& w = started();
  // The option directory is pointed away from the model directory. The editor must still get
  // env.opt_path, which shows that F12 does not look in opt_dir.
  state.opt_dir = env.root.make_dir("elsewhere");
  QTest::keyClick(&w, Qt::Key_F12);
  EXPECT_EQ(host.editors, std::vector<std::string>{env.opt_path});
}

TEST_F(MainWindowTest, F12PassesANameWithoutExtensionAsItIs) {
  CVGui& w = started();
  // The file really exists under the bare name, and the expected path shows that no extension is
  // added to it.
  write_file(env.model_dir + "/plain", shell_option_text());
  state.opt_file = "plain";
  QTest::keyClick(&w, Qt::Key_F12);
  EXPECT_EQ(host.editors, std::vector<std::string>{env.model_dir + "/plain"});
}

TEST_F(MainWindowTest, EscapeDoesNothing) {
  CVGui& w = started();
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(host.ended_with);
}

// Ending runs in a death test: the host's end_process really ends the child
// (nothing may be thrown through Qt's event and signal frames). The child is
// forked, not started anew, so it writes region.txt of this installation,
// which is read here once it has ended.
TEST_F(MainWindowTest, ExitEndsThroughFini) {
  // Has to be set before EXPECT_EXIT, which reads it. With a forked child the window built here is
  // already there when the statement runs.
  GTEST_FLAG_SET(death_test_style, "fast");
  CVGui& w = started();
  // The statement runs in the child, so exit_on_end stays unset in this process. The matcher reads
  // the child's standard error, which must hold both the closing of the log and the report for an
  // empty list of messages.
  EXPECT_EXIT(
      {
        host.exit_on_end = true;
        w.MnuExit->trigger();
      },
      ::testing::ExitedWithCode(0),
      ::testing::AllOf(::testing::HasSubstr("log closed\n"),
                       ::testing::HasSubstr(messages_report({}))));
  auto log = env.log_lines();
  // Guards the index below: size() is unsigned, so size() - 2 on a shorter log would wrap to a
  // huge number.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 2], "Ending run");
  EXPECT_EQ(log.back(), "****************************");
}

// The window's own close must take the same way out as the Exit item: the same exit code, the same
// output and the same last two log lines.
TEST_F(MainWindowTest, ClosingTheWindowEndsThroughFini) {
  GTEST_FLAG_SET(death_test_style, "fast");
  CVGui& w = started();
  EXPECT_EXIT(
      {
        host.exit_on_end = true;
        w.close();
      },
      ::testing::ExitedWithCode(0),
      ::testing::AllOf(::testing::HasSubstr("log closed\n"),
                       ::testing::HasSubstr(messages_report({}))));
  auto log = env.log_lines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "Ending run");
  EXPECT_EQ(log.back(), "****************************");
}

TEST_F(MainWindowTest, ScenarioAndAdvancedItemsOpenWithoutMessages) {
  CVGui& w = started();
  // The items are triggered one after another with nothing closed in between. An item that waited
  // for its window to close would hold up the loop here.
  for (QAction* a : w.MnuScen) a->trigger();
  for (QAction* a : w.mnuadvopt) a->trigger();
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(w.isVisible());
}

// --- Small windows

TEST_F(MainWindowTest, FileStatusShowsTheValuesOfEachOpening) {
  CVGui& w = started();
  w.MnuCur->trigger();
  ASSERT_TRUE(w.current_window);
  Current* c = w.current_window;
  EXPECT_EQ(c->windowTitle(), "File Status");
  EXPECT_FALSE(c->isModal());
  EXPECT_TRUE(c->isVisible());
  // Paths are shown in lower case, so the expected text goes through lower() as well; the scratch
  // directory's name may hold capitals.
  EXPECT_EQ(c->Modellbl->text().toStdString(), "Model Directory " + lower(env.model_dir));
  EXPECT_EQ(c->executlbl->text(), "Model executable calvane.exe");
  EXPECT_EQ(c->inputoptlbl->text(), "Input option file base.opt");
  EXPECT_EQ(c->datadirlbl->text().toStdString(), "Data directory " + lower(env.data_dir));
  EXPECT_EQ(c->Accesslbl->text().toStdString(), "Access executable " + lower(env.access_exe));
  EXPECT_EQ(c->Optionlbl->text().toStdString(), "Option file " + lower(env.opt_path));
  EXPECT_EQ(c->Outputlbl->text().toStdString(),
            "Output file " + lower(env.model_dir + "/outputs/run.out"));
  EXPECT_EQ(c->Messagelbl->text().toStdString(),
            "Message file " + lower(env.model_dir + "/outputs/run.msg"));
  QTest::mouseClick(c->Command1, Qt::LeftButton);
  // The closed window is deleted through the event loop. Until the deferred deletes have run,
  // current_window would still point to it.
  process_deferred_deletes();
  EXPECT_FALSE(w.current_window);

  // The option file changes between two openings, so the second window must read the state afresh.
  // This one is closed by its menu item instead of the button, and both ways must clear the
  // pointer.
  state.opt_file = "Other.opt";
  w.MnuCur->trigger();
  ASSERT_TRUE(w.current_window);
  EXPECT_EQ(w.current_window->inputoptlbl->text(), "Input option file other.opt");
  w.current_window->mnudone->trigger();
  process_deferred_deletes();
  EXPECT_FALSE(w.current_window);
}

TEST_F(MainWindowTest, SmallWindowsCloseOnEscape) {
  CVGui& w = window();
  // Set before the Batch item is triggered, because that item asks for a chooser at once. A
  // ScriptedChooser without answers cancels, so the test does not wait for a file dialog.
  w.set_chooser_factory([](QWidget*) -> std::unique_ptr<FileChooser> {
    return std::make_unique<ScriptedChooser>();  // Add is cancelled
  });
  started();
  w.MnuCur->trigger();
  w.MnuAbout->trigger();
  w.MnuDiag->trigger();
  w.MnuBatch[0]->trigger();
  // All four must be open together before the first key is sent; the key clicks below also need
  // non-null widgets.
  ASSERT_TRUE(w.current_window && w.about_window && w.diag_window && w.batch_window);
  QTest::keyClick(w.current_window, Qt::Key_Escape);
  QTest::keyClick(w.about_window, Qt::Key_Escape);
  QTest::keyClick(w.diag_window, Qt::Key_Escape);
  QTest::keyClick(w.batch_window, Qt::Key_Escape);
  process_deferred_deletes();
  EXPECT_FALSE(w.current_window);
  EXPECT_FALSE(w.about_window);
  EXPECT_FALSE(w.diag_window);
  EXPECT_FALSE(w.batch_window);
  // Escape in a small window must close that window without ending the program.
  EXPECT_FALSE(host.ended_with);
}

TEST_F(MainWindowTest, BothBatchItemsOpenTheBatchWindow) {
  CVGui& w = window();
  // Captured by reference, so the factory may be called only while this test body runs. The count
  // tells which of the two items asks for files.
  int choosers = 0;
  w.set_chooser_factory([&choosers](QWidget*) -> std::unique_ptr<FileChooser> {
    ++choosers;
    return std::make_unique<ScriptedChooser>();  // Add is cancelled
  });
  started();
  EXPECT_EQ(w.MnuBatch[0]->text(), "&Select option files");
  EXPECT_EQ(w.MnuBatch[1]->text(), "&Run Batch");
  // Run Batch on an empty list opens the window and says what is missing.
  w.MnuBatch[1]->trigger();
  ASSERT_TRUE(w.batch_window);
  EXPECT_EQ(w.batch_window->windowTitle(), "Batch");
  EXPECT_FALSE(w.batch_window->isModal());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "The batch has no option files yet: add them first.");
  EXPECT_EQ(choosers, 0);
  // Select option files brings the same window forward with Add.
  Batch* opened = w.batch_window;
  w.MnuBatch[0]->trigger();
  EXPECT_EQ(w.batch_window, opened);
  EXPECT_EQ(choosers, 1);
}

TEST_F(MainWindowTest, AboutShowsTheVersionAndF1SwitchesTheDate) {
  CVGui& w = started();
  w.MnuAbout->trigger();
  ASSERT_TRUE(w.about_window);
  about* a = w.about_window;
  EXPECT_EQ(a->Label1->text(), "Calvane Model Interface ");
  EXPECT_EQ(a->VerLbl->text(), "Version 1.0.0");
  EXPECT_FALSE(a->DateLbl->text().isEmpty());
  EXPECT_FALSE(a->DateLbl->isHidden());
  // The key goes to the window, not to the label, and each click switches the label once: shown,
  // hidden, shown.
  QTest::keyClick(a, Qt::Key_F1);
  EXPECT_TRUE(a->DateLbl->isHidden());
  QTest::keyClick(a, Qt::Key_F1);
  EXPECT_FALSE(a->DateLbl->isHidden());
  QTest::mouseClick(a->Command1, Qt::LeftButton);
  process_deferred_deletes();
  EXPECT_FALSE(w.about_window);
}

// The program file's path comes from the system as UTF-8; the date text
// holds it as a path text, so a name outside ASCII shows as it is and the
// file is still found for its time.
TEST(AboutDate, ProgramPathOutsideAsciiIsFoundAndShownAsItIs) {
  ScratchDir dir;
  const std::string native = dir.path() + "/Pr\xC3\xB6gramm";  // "Prögramm" in UTF-8
  // An empty file is enough, since what the text takes from it is its time; without the file there
  // would be none to show.
  write_file(native, "");
  RecordingHost host;
  const std::string text = program_date_text(host, path_text(native));
  // The size of native counts bytes, while left() counts characters. The ö takes two bytes but one
  // character, so the name's 9 bytes become 8 characters and one is subtracted.
  EXPECT_EQ(to_qt(text).left(int(native.size()) - 1), QString::fromStdString(native));
  EXPECT_GT(text.size(), path_text(native).size() + 2) << "no time: the file was not found";
}

TEST_F(MainWindowTest, DiagnosticListsTheFirstLineAndTheListedPackets) {
  CVGui& w = started();
  // The file mixes what is listed with what is left out. /OPTIONS/ and /STAGE II/ are skipped with
  // their lines, an indented /END/ followed by text still ends a packet, and a header in lower
  // case does not start one. The /END/ lines themselves are not listed.
  write_file(env.model_dir + "/diag.opt",
             "First line\r\n"
             "/OPTIONS/\r\nTitle 1            : HIDDEN\r\n/END/\r\n"
             "/REGION/\r\nRegion Level       : STATE\r\nCalifornia         : 06000\r\n/END/\r\n"
             "/RUNFILES/\r\nMESSAGE            : run.msg\r\n   /END/ with text\r\n"
             "/region/\r\nlower case is not a header\r\n/END/\r\n"
             "/STAGE II/\r\nControl Factor     : 0\r\n/END/\r\n");
  state.opt_file = "diag.opt";
  // This directory does not hold the file, so the lines found can only come from the model
  // directory.
  state.opt_dir = env.root.make_dir("not-used");
  w.MnuDiag->trigger();
  ASSERT_TRUE(w.diag_window);
  frmdiag* d = w.diag_window;
  EXPECT_EQ(d->windowTitle(), "Packets from diag.opt");
  std::vector<std::string> items;
  for (int i = 0; i < d->Lstdiag->count(); ++i)
    items.push_back(d->Lstdiag->item(i)->text().toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"First line", "/REGION/", "Region Level       : STATE",
                                             "California         : 06000", "/RUNFILES/",
                                             "MESSAGE            : run.msg"}));
  EXPECT_FALSE(d->isModal());
  // Sized to 0.8 of the screen; the list 0.9 of the window, OK below it.
  QRect screen = d->screen()->geometry();
  // The expected sizes use the same whole-number division throughout. On a screen 1366 wide the
  // window gets 10928 / 10 = 1092 and the list 9828 / 10 = 982.
  EXPECT_EQ(d->width(), screen.width() * 8 / 10);
  EXPECT_EQ(d->Lstdiag->width(), d->width() * 9 / 10);
  EXPECT_EQ(d->Command1->x(), d->Lstdiag->x());
  EXPECT_GT(d->Command1->y(), d->Lstdiag->geometry().bottom());
}

TEST_F(MainWindowTest, DiagnosticOfAMissingFileStaysOpenWithoutMessage) {
  CVGui& w = started();
  state.opt_file = "missing.opt";
  w.MnuDiag->trigger();
  ASSERT_TRUE(w.diag_window);
  // A file that cannot be found gives an empty list, and neither a message nor a closed window.
  EXPECT_EQ(w.diag_window->Lstdiag->count(), 0);
  EXPECT_TRUE(w.diag_window->isVisible());
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(MainWindowTest, SmallWindowsAreCentredOnTheScreen) {
  CVGui& w = started();
  w.MnuCur->trigger();
  QRect screen = w.current_window->screen()->geometry();
  QRect frame = w.current_window->frameGeometry();
  // The frame's centre is compared, which includes the title bar where there is one. Two pixels
  // are allowed for the rounding of halves.
  EXPECT_NEAR(frame.center().x(), screen.center().x(), 2);
  EXPECT_NEAR(frame.center().y(), screen.center().y(), 2);
}

}  // namespace
}  // namespace cv::test
