// What the main window offers beyond its menus' own items: the usual keys,
// the recent files kept across starts, Help > Help, and the built-in viewer
// where no editor opens a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <filesystem>

#include "shell/current.h"
#include "shell/help_window.h"
#include "shell/settings.h"
#include "shell/viewer.h"
#include "support/gui/shell_env.h"

namespace cv::test {
namespace {

namespace fs = std::filesystem;

// Sends keys, menu triggers and mouse clicks to the main window and reads the outcome from the
// recording host, the scripted chooser, the window's own widgets and the files under the
// environment's home directory. A test first takes its window from one of the fixture's helpers,
// and those that send real input need it shown and active. The shortcut cases come from a table
// whose entries each carry their own check. The recent files tests build further Settings objects,
// or a second window, on the same home directory, so what they read back must have been stored on
// disk.
class DesktopTest : public ShellTest {
 protected:
  CVGui& shown() {
    CVGui& w = started();
    w.show();
    // Qt matches a window's shortcuts only while that window is active, so without this a sent key
    // would find no command to run.
    QApplication::setActiveWindow(&w);
    return w;
  }
  // The Recent files menu's entries (their native paths), as shown.
  static std::vector<std::string> recent_entries(CVGui& w) {
    // The signal is sent by hand because the menu is never popped up here; the entries are read
    // only after its handlers have run. Actions without data are left out, so the result holds
    // file entries alone, in menu order.
    emit w.MenuRecent->aboutToShow();
    std::vector<std::string> paths;
    for (QAction* a : w.MenuRecent->actions())
      if (a->data().isValid()) paths.push_back(a->data().toString().toStdString());
    return paths;
  }
};

struct KeyCase {
  const char* name;
  QKeySequence keys;
  // The fixture arrives as DesktopTest because ShortcutTest, which takes this struct as its
  // parameter, can only be defined afterwards. The table's entries cast it back, which is valid
  // because the parameterised test passes its own ShortcutTest object.
  std::function<bool(DesktopTest&, CVGui&)> done;  // whether the key did its command
};

class ShortcutTest : public DesktopTest, public ::testing::WithParamInterface<KeyCase> {
 public:
  // Private access for the table's checks.
  RecordingHost& h() { return host; }
  ScriptedChooser& c() { return chooser; }
  ShellEnv& e() { return env; }
};

// Each check looks for a trace that its own command leaves. Open and Save as both use the chooser,
// so the save flag and the title tell them apart. Ctrl+Q is not in the table because it ends the
// program; it has a test of its own.
const KeyCase key_cases[] = {
    {"CtrlO_Open", QKeySequence(Qt::CTRL | Qt::Key_O),
     [](DesktopTest& t, CVGui&) {
       auto& c = static_cast<ShortcutTest&>(t).c();
       return c.shows.size() == 1 && !c.shows[0].save &&
              c.shows[0].title == "Select new option file ";
     }},
    {"CtrlS_Save", QKeySequence(Qt::CTRL | Qt::Key_S),
     [](DesktopTest& t, CVGui&) {
       auto& e = static_cast<ShortcutTest&>(t).e();
       // Searching backwards from position 0 can match only at the very start, so this is a prefix
       // test on the file's first line. It holds only while the fixture's clock gives this date
       // and time.
       return read_file(e.opt_path)
                  .rfind("Written by Calvane interface at 12/24/2026 9:30 AM", 0) == 0;
     }},
    {"CtrlShiftS_SaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
     [](DesktopTest& t, CVGui&) {
       auto& c = static_cast<ShortcutTest&>(t).c();
       return c.shows.size() == 1 && c.shows[0].save && c.shows[0].title == "Save option file as ";
     }},
    {"CtrlR_Run", QKeySequence(Qt::CTRL | Qt::Key_R),
     [](DesktopTest& t, CVGui&) {
       auto& h = static_cast<ShortcutTest&>(t).h();
       auto& e = static_cast<ShortcutTest&>(t).e();
       return h.started.size() == 1 && h.started[0].program == e.model_exe_path;
     }},
    {"F1_Help", QKeySequence(Qt::Key_F1),
     [](DesktopTest&, CVGui& w) { return w.help_window && w.help_window->isVisible(); }},
};

TEST_P(ShortcutTest, KeyRunsItsCommand) {
  CVGui& w = shown();
  // Only the first combination of the sequence is sent, so a case with a chord of several strokes
  // would not be played in full. Ctrl+Shift+S, for example, splits into Key_S and the two
  // modifiers.
  const QKeyCombination key = GetParam().keys[0];
  QTest::keyClick(&w, key.key(), key.keyboardModifiers());
  EXPECT_TRUE(GetParam().done(*this, w));
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, ShortcutTest, ::testing::ValuesIn(key_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopTest, MenuItemsShowTheirKeys) {
  CVGui& w = window();
  EXPECT_EQ(w.MnuFiles[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_EQ(w.MnuFiles[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(w.MnuFiles[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  EXPECT_EQ(w.MnuExit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  EXPECT_EQ(w.MnuRun->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
  EXPECT_EQ(w.MnuHelp->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(DesktopTest, CtrlQEndsThroughFini) {
  // The fast style forks at the statement, so the child goes on with the window already built and
  // shown by this test, where the threadsafe style would start the test program anew.
  GTEST_FLAG_SET(death_test_style, "fast");
  CVGui& w = shown();
  // The block runs in a child process, so setting exit_on_end does not change the parent's host.
  // Exit code 3 makes a key that did nothing fail the check for code 0, and the text is looked for
  // in what the child wrote to stderr.
  EXPECT_EXIT(
      {
        host.exit_on_end = true;
        QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
        std::_Exit(3);  // not reached when the key ended the program
      },
      ::testing::ExitedWithCode(0), ::testing::HasSubstr("log closed\n"));
  // The parent sees nothing of the child's memory, so this line can only come from what the child
  // left in the log.
  EXPECT_EQ(env.log_lines().back(), "****************************");
}

// Every picture the guide shows is in the program, and every link of its
// contents leads to its section: the view moves to the section's heading.
TEST_F(DesktopTest, TheGuidesPicturesAndContentsLinksWork) {
  CVGui& w = shown();
  w.MnuHelp->trigger();
  ASSERT_TRUE(w.help_window);
  QTextBrowser* browser = w.help_window->browser;
  const QString guide = QString::fromUtf8(
      browser->loadResource(QTextDocument::MarkdownResource, QUrl(HelpWindow::guide_url))
          .toByteArray());
  const QRegularExpression picture(R"(!\[[^\]]*\]\(([^)]+\.png)\))");
  int pictures = 0;
  for (auto m = picture.globalMatch(guide); m.hasNext(); ++pictures) {
    // Calling next() here is what moves the loop on; the loop header only counts.
    const QString name = m.next().captured(1);
    EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource, QUrl(name)).isNull())
        << name.toStdString();
  }
  // The lower bound keeps the test from passing when the pattern matches nothing and the loop body
  // never runs. The count of links at the end serves the same purpose.
  EXPECT_GE(pictures, 20);
  // Each link of the contents, clicked as a user clicks it.
  const QRegularExpression link(R"(^\d+\. \[([^\]]+)\]\(#([a-z0-9-]+)\))",
                                QRegularExpression::MultilineOption);
  int links = 0;
  for (auto m = link.globalMatch(guide); m.hasNext(); ++links) {
    const auto match = m.next();
    // The rendered text shows code spans without their backticks, so they are taken out before the
    // heading is searched for in the document.
    const QString heading = match.captured(1).remove('`');
    SCOPED_TRACE(heading.toStdString());
    // Each round starts from the top, since the previous click moved the view and the click
    // position below is worked out for the current scroll position.
    browser->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    // The heading's words may also stand in running text, so the search goes on from match to
    // match until the matched text links to the wanted anchor. After the last match find() returns
    // a null cursor, which ends the loop.
    QTextCursor at = browser->document()->find(heading);
    while (!at.isNull() && at.charFormat().anchorHref() != "#" + match.captured(2))
      at = browser->document()->find(heading, at);
    ASSERT_FALSE(at.isNull()) << "no link to " << match.captured(2).toStdString();
    // One character into the link, the cursor's rectangle lies on the link text itself. It is in
    // viewport coordinates, which is why the click goes to the viewport and not to the browser.
    at.setPosition(at.selectionStart() + 1);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(at).center());
    QApplication::processEvents();
    // The section's heading is in view: at the top, or lower for the last
    // sections, where the guide ends before the view could move further.
    QTextBlock section = browser->document()->begin();
    // The contents entry has the same text as the heading it leads to, but its block has heading
    // level 0, so it is passed over.
    while (section.isValid() &&
           (section.blockFormat().headingLevel() == 0 || section.text() != heading))
      section = section.next();
    ASSERT_TRUE(section.isValid());
    const QRect where = browser->cursorRect(QTextCursor(section));
    EXPECT_TRUE(browser->viewport()->rect().contains(where))
        << "the view shows \""
        << browser->cursorForPosition(QPoint(4, 4)).block().text().left(60).toStdString() << "\"";
  }
  EXPECT_GE(links, 10);
}

TEST_F(DesktopTest, HelpShowsTheUsersGuide) {
  CVGui& w = shown();
  w.MnuHelp->trigger();
  ASSERT_TRUE(w.help_window);
  EXPECT_THAT(w.help_window->browser->toPlainText().toStdString(),
              ::testing::HasSubstr("CV-GUI user's guide"));
  QWidget* first = w.help_window;
  w.MnuHelp->trigger();
  EXPECT_EQ(w.help_window, first) << "a second Help brings the open window forward";
}

// --- Recent files

TEST_F(DesktopTest, RecentFilesAreKeptAcrossStartsBesideCvGuiIni) {
  // The text is taken before the window exists, so the later comparison covers all that the start
  // and the opened file could have changed.
  const std::string ini_before = [&] {
    env.write_ini();
    return read_file(env.ini_path());
  }();
  std::string second = env.model_dir + "/second.opt";
  write_file(second, shell_option_text("SECOND RUN"));
  {
    CVGui& w = started();
    chooser.setNextFileName(second);
    w.MnuFiles[0]->trigger();
    ASSERT_EQ(state.opt_file, "second.opt");
    EXPECT_EQ(recent_entries(w), (std::vector<std::string>{second, env.opt_path}));
  }
  // The first window and its deferred deletions are finished before the second start, so the
  // second window can learn of the files only from disk.
  gui.reset();
  process_deferred_deletes();
  EXPECT_EQ(read_file(env.ini_path()), ini_before) << "cv-gui.ini keeps its five lines only";
  EXPECT_TRUE(fs::exists(env.home + "/cv-gui-settings.ini"));

  // The second start: a new process's objects on the same home directory.
  RecordingHost host2;
  host2.program_directory = env.home;
  ScriptedChooser chooser2;
  FakeReportsDb db2;
  Scenario state2;
  auto w2 = std::make_unique<CVGui>(state2, host2, db2, chooser2);
  w2->startup();
  // The start-up read base.opt, so it comes first again.
  EXPECT_EQ(recent_entries(*w2), (std::vector<std::string>{env.opt_path, second}));
  // Choosing the older entry reads it, as Open would.
  emit w2->MenuRecent->aboutToShow();
  // The object names count from 0 and the shown numbers from 1, so MnuRecent1 is the entry
  // labelled 2. The ampersand marks that digit as the menu key.
  QAction* item = w2->MenuRecent->findChild<QAction*>("MnuRecent1");
  ASSERT_NE(item, nullptr);
  EXPECT_THAT(item->text().toStdString(), ::testing::StartsWith("&2 second.opt"));
  item->trigger();
  EXPECT_EQ(state2.opt_file, "second.opt");
  EXPECT_EQ(state2.title1str, "SECOND RUN");
  EXPECT_TRUE(chooser2.shows.empty());
  EXPECT_EQ(w2->windowTitle().toStdString(), "US ZTA CALVANE MODEL (second.opt)");
  EXPECT_EQ(recent_entries(*w2), (std::vector<std::string>{second, env.opt_path}));
  // The window goes first, and the deferred deletions run while the state, host and chooser it was
  // given still exist.
  w2.reset();
  process_deferred_deletes();
}

TEST_F(DesktopTest, RecentFilesHoldTheLastEightNewestFirst) {
  Settings settings(env.home);
  // Ten files go in and the two oldest, f0 and f1, drop out, leaving f9 down to f2. Using f5 again
  // only moves it, so the list stays at eight and f2 is kept.
  for (int i = 0; i < 10; ++i) settings.add_recent_file(QString("/m/f%1.opt").arg(i));
  settings.add_recent_file("/m/f5.opt");  // used again: moves to the front, once
  const QStringList expected = {"/m/f5.opt", "/m/f9.opt", "/m/f8.opt", "/m/f7.opt",
                                "/m/f6.opt", "/m/f4.opt", "/m/f3.opt", "/m/f2.opt"};
  EXPECT_EQ(Settings(env.home).recent_files(), expected);
}

// A start that reads the file already first in the list writes nothing; a
// change of the list is written as before.
TEST_F(DesktopTest, AnUnchangedRecentListIsNotWrittenAgain) {
  const std::string file = env.home + "/cv-gui-settings.ini";
  Settings(env.home).add_recent_file("/m/a.opt");
  // The added note makes a needless write visible: a rewrite that did not carry it over would
  // differ from the text read next.
  write_file(file, read_file(file) + "; a note of the user's\n");
  const std::string before = read_file(file);
  Settings(env.home).add_recent_file("/m/a.opt");
  EXPECT_EQ(read_file(file), before);
  Settings(env.home).add_recent_file("/m/b.opt");
  EXPECT_EQ(Settings(env.home).recent_files(), (QStringList{"/m/b.opt", "/m/a.opt"}));
  Settings(env.home).clear_recent_files();
  const std::string cleared = read_file(file);
  Settings(env.home).clear_recent_files();
  EXPECT_EQ(read_file(file), cleared);
  EXPECT_TRUE(Settings(env.home).recent_files().isEmpty());
}

TEST_F(DesktopTest, RecentFileThatIsGoneIsReportedAndDropped) {
  CVGui& w = started();
  const std::string gone = env.model_dir + "/gone.opt";
  // The path is never created, and adding it last puts it at the front, so MnuRecent0 is the
  // missing file.
  w.settings().add_recent_file(QString::fromStdString(gone));
  emit w.MenuRecent->aboutToShow();
  w.MenuRecent->findChild<QAction*>("MnuRecent0")->trigger();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, gone + " does not exist.");
  EXPECT_EQ(host.messages[0].title, "US ZTA CALVANE MODEL");
  EXPECT_EQ(state.opt_file, "base.opt");
  EXPECT_EQ(recent_entries(w), std::vector<std::string>{env.opt_path});
}

TEST_F(DesktopTest, ClearListEmptiesTheRecentFiles) {
  CVGui& w = started();
  emit w.MenuRecent->aboutToShow();
  w.MenuRecent->findChild<QAction*>("MnuRecentClear")->trigger();
  EXPECT_TRUE(recent_entries(w).empty());
  EXPECT_TRUE(Settings(env.home).recent_files().isEmpty());
}

// --- The viewer where no editor opens a file

TEST_F(DesktopTest, WithoutAnEditorTheMessageAndOptionFilesOpenInTheViewer) {
  write_file(env.model_dir + "/outputs/run.msg", "model message\r\n");
  CVGui& w = shown();
  host.editor_present = false;
  QTest::mouseClick(w.View_Msg, Qt::LeftButton);
  Viewer* v = w.viewer(env.model_dir + "/outputs/run.msg");
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->isVisible());
  QTest::keyClick(&w, Qt::Key_F12);
  ASSERT_NE(w.viewer(env.opt_path), nullptr);
  EXPECT_TRUE(host.messages.empty());
  // The same file again brings its viewer forward instead of a second one.
  QTest::mouseClick(w.View_Msg, Qt::LeftButton);
  EXPECT_EQ(w.viewer(env.model_dir + "/outputs/run.msg"), v);
  // Three openings of two files leave two viewers, one for the message file and one for the option
  // file.
  EXPECT_EQ(w.findChildren<Viewer*>().size(), 2);
}

TEST_F(DesktopTest, WithAnEditorNoViewerOpens) {
  write_file(env.model_dir + "/outputs/run.msg", "model message\r\n");
  CVGui& w = shown();
  QTest::mouseClick(w.View_Msg, Qt::LeftButton);
  EXPECT_EQ(host.editors, std::vector<std::string>{env.model_dir + "/outputs/run.msg"});
  EXPECT_TRUE(w.findChildren<Viewer*>().empty());
}

TEST_F(DesktopTest, DoubleClickInFileStatusShowsThatFile) {
  CVGui& w = shown();
  w.MnuCur->trigger();
  ASSERT_TRUE(w.current_window);
  QTest::mouseDClick(w.current_window->Messagelbl, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseDClick(w.current_window->Optionlbl, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseDClick(w.current_window->Modellbl, Qt::LeftButton, {},
                     QPoint(5, 5));  // a folder: nothing
  // Comparing the whole list checks the order of the clicks and also that the double-click on the
  // folder added no entry.
  EXPECT_EQ(host.editors,
            (std::vector<std::string>{env.model_dir + "/outputs/run.msg", env.opt_path}));
}

}  // namespace
}  // namespace cv::test
