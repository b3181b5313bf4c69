// The built-in viewer: a 150 MB message file opens without holding up the
// window, lines decode from Windows-1252, Ctrl+F finds forwards and
// backwards, and the view follows the file as it changes on disk.
#include "shell/viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "platform/qt/qt_text.h"
#include "support/scratch_dir.h"

namespace cv::test {
namespace {

namespace fs = std::filesystem;

// Waits for the viewer to have read its file, or a search to end.
bool wait_loaded(Viewer& v) {
  return QTest::qWaitFor([&] { return v.loaded(); }, 120000);
}
bool wait_search(Viewer& v) {
  return QTest::qWaitFor([&] { return !v.searching(); }, 120000);
}

std::string line_text(Viewer& v, size_t line) {
  auto lines = v.index().lines(line, 1, 1000);
  return lines.empty() ? std::string("<none>") : lines[0];
}

// Waits for the viewer to have read its file anew and to show exactly these
// lines. While a file is read the line count grows, and a file written in
// place may be read half-written first; only the whole text shown at the
// end counts.
bool wait_shows(Viewer& v, const std::vector<std::string>& lines) {
  const bool shown = QTest::qWaitFor(
      [&] {
        return v.loaded() && v.text->line_count() == lines.size() &&
               v.index().lines(0, lines.size() + 1, 1000) == lines;
      },
      20000);
  EXPECT_TRUE(shown) << "shown: " << v.text->line_count() << " lines, the first \""
                     << line_text(v, 0) << "\"";
  return shown;
}

void find(Viewer& v, const QString& text, bool forward = true) {
  v.show_find();
  v.find_field->setText(text);
  v.find_next(forward);
  ASSERT_TRUE(wait_search(v));
}

// Message-file lines of about 86 bytes: 1.8 million of them make 150 MB.
constexpr size_t big_lines = 1'800'000;
constexpr size_t needle_line = 1'700'000;

std::string big_line(size_t i) {
  char buf[128];
  int n = std::snprintf(buf, sizeof buf,
                        "%8zu  SCC 2270002000  pop %6zu  THC %9.4f  CO %9.4f  NOX %9.4f  ok\r\n", i,
                        i % 97'331, double(i % 1000) / 7, double(i % 777) / 3, double(i % 555) / 9);
  std::string line(buf, size_t(n));
  if (i == 3) line = "Caf\xE9 na\xEFve \x80 stage\r\n";
  if (i == needle_line) line = "  *** Warning: Population file Needle.pop not found ***\r\n";
  return line;
}

void write_big_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::string chunk;
  for (size_t i = 0; i < big_lines; ++i) {
    chunk += big_line(i);
    if (chunk.size() > (4u << 20)) {
      std::fwrite(chunk.data(), 1, chunk.size(), f);
      chunk.clear();
    }
  }
  std::fwrite(chunk.data(), 1, chunk.size(), f);
  std::fclose(f);
}

TEST(Viewer, LargeMessageFileOpensAtOnceAndIsSearchedAndFollowed) {
  ScratchDir dir("cvgui-viewer");
  const std::string path = dir.file("big.msg");
  write_big_file(path);
  ASSERT_GT(fs::file_size(path), 145u << 20);

  // Events keep being handled while the file is read.
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(5);

  Viewer v(path);
  v.show();
  EXPECT_FALSE(v.loaded()) << "the file was read before the window was shown";
  ASSERT_TRUE(wait_loaded(v));
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(v.index().progress().lines, big_lines);
  EXPECT_EQ(v.text->line_count(), big_lines);
  EXPECT_EQ(v.index().progress().error, 0);

  // Windows-1252 through the program's one codec; CR LF is not shown.
  EXPECT_EQ(to_qt(line_text(v, 3)), QString::fromUtf8("Café naïve € stage"));
  const std::string last = big_line(big_lines - 1);
  EXPECT_EQ(line_text(v, big_lines - 1), last.substr(0, last.size() - 2));

  // Find, without regard to case, scrolls the match into view.
  find(v, "needle.POP");
  ASSERT_TRUE(v.text->match());
  EXPECT_EQ(v.text->match()->line, needle_line);
  EXPECT_EQ(v.text->match()->column, 31u);
  EXPECT_LE(v.text->top_line(), needle_line);
  EXPECT_LT(needle_line, v.text->top_line() + v.text->visible_lines());
  // Again: the only match, found anew after wrapping around.
  v.find_next(true);
  ASSERT_TRUE(wait_search(v));
  EXPECT_EQ(v.text->match()->line, needle_line);
  // With case counting it is not there.
  v.match_case->setChecked(true);
  find(v, "needle.POP");
  EXPECT_FALSE(v.text->match());
  EXPECT_EQ(v.find_result->text(), "Not found");
  v.match_case->setChecked(false);

  // The file grows while it is shown (the model still writing): the new
  // lines appear, and a view at the end stays at the end.
  v.text->scroll_to_line(big_lines);
  {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    ASSERT_TRUE(f);
    std::fputs("Run ended normally\r\nlast line\r\n", f);
    std::fclose(f);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return v.text->line_count() == big_lines + 2; }, 60000));
  ASSERT_TRUE(wait_loaded(v));
  EXPECT_EQ(line_text(v, big_lines + 1), "last line");
  EXPECT_EQ(v.text->top_line() + v.text->visible_lines(), big_lines + 2);
}

class ViewerTest : public ::testing::Test {
 protected:
  std::unique_ptr<Viewer> open(const std::string& text) {
    write_file(path, text);
    auto v = std::make_unique<Viewer>(path);
    v->show();
    EXPECT_TRUE(wait_loaded(*v));
    return v;
  }
  ScratchDir dir{"cvgui-viewer"};
  std::string path = dir.file("run.msg");
};

TEST_F(ViewerTest, LinesEndAtLineFeedsAndTheLastNeedsNone) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\n", {"one"}},
      {"one\r\n\r\nthree", {"one", "", "three"}},
      {"a\nb\n", {"a", "b"}},
      {"tab\there\r\n", {"tab\there"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = open(c.text);
    EXPECT_EQ(v->index().lines(0, 100, 1000), c.lines);
  }
}

TEST_F(ViewerTest, MissingFileSaysSoAndShowsItOnceItIsThere) {
  auto v = std::make_unique<Viewer>(path);
  v->show();
  ASSERT_TRUE(wait_loaded(*v));
  EXPECT_TRUE(v->status->text().startsWith("Cannot read ")) << v->status->text().toStdString();
  write_file(path, "written at last\r\n");
  EXPECT_TRUE(wait_shows(*v, {"written at last"}));
  EXPECT_FALSE(v->status->text().startsWith("Cannot read")) << v->status->text().toStdString();
}

TEST_F(ViewerTest, FileReplacedByANewOneIsShownAnew) {
  auto v = open("old first\r\nold second\r\nold third\r\n");
  // The model writes a new file and renames it over the old one.
  write_file(dir.file("new.tmp"), "new only\r\n");
  fs::rename(dir.file("new.tmp"), path);
  ASSERT_TRUE(wait_shows(*v, {"new only"}));
  // And rewritten in place, shorter, then longer than before: the new file
  // is the one watched now, not the one it replaced.
  write_file(path, "x\r\n");
  ASSERT_TRUE(wait_shows(*v, {"x"}));
  write_file(path, "rewritten one\r\nrewritten two\r\nrewritten three\r\n");
  ASSERT_TRUE(wait_shows(*v, {"rewritten one", "rewritten two", "rewritten three"}));
}

TEST_F(ViewerTest, AFileWrittenWithoutPauseIsShownWhileItGrows) {
  auto v = open("");
  // The model adds a line every 20 ms, far more often than the viewer reads.
  std::FILE* f = std::fopen(path.c_str(), "ab");
  ASSERT_TRUE(f);
  int written = 0;
  QTimer writer;
  QObject::connect(&writer, &QTimer::timeout, [&] {
    std::fprintf(f, "line %d\r\n", ++written);
    std::fflush(f);
    if (written == 1500) writer.stop();
  });
  writer.start(20);
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->text->line_count() >= 5; }, 60000));
  EXPECT_TRUE(writer.isActive()) << "the lines were shown only once the writing stopped";
  EXPECT_EQ(line_text(*v, 0), "line 1");
  writer.stop();
  std::fclose(f);
}

TEST_F(ViewerTest, CtrlFOpensTheFindBarAndEnterFindsTheNextMatch) {
  auto v = open("alpha\r\nbeta match\r\ngamma\r\nmatch delta\r\n");
  EXPECT_FALSE(v->find_bar->isVisible());
  QApplication::setActiveWindow(v.get());
  QTest::keyClick(v->text, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(v->find_bar->isVisible());
  EXPECT_TRUE(v->find_field->hasFocus());
  QTest::keyClicks(v->find_field, "MATCH");
  QTest::keyClick(v->find_field, Qt::Key_Return);
  ASSERT_TRUE(wait_search(*v));
  ASSERT_TRUE(v->text->match());
  EXPECT_EQ(v->text->match()->line, 1u);
  EXPECT_EQ(v->text->match()->column, 5u);
  QTest::keyClick(v->find_field, Qt::Key_Return);
  ASSERT_TRUE(wait_search(*v));
  EXPECT_EQ(v->text->match()->line, 3u);
  // Wraps to the first; Previous goes back to the last.
  QTest::keyClick(v->find_field, Qt::Key_Return);
  ASSERT_TRUE(wait_search(*v));
  EXPECT_EQ(v->text->match()->line, 1u);
  QTest::mouseClick(v->find_previous_button, Qt::LeftButton);
  ASSERT_TRUE(wait_search(*v));
  EXPECT_EQ(v->text->match()->line, 3u);
  find(*v, "absent");
  EXPECT_FALSE(v->text->match());
  EXPECT_EQ(v->find_result->text(), "Not found");
  // Escape hides the bar first, then closes the window.
  QTest::keyClick(v->find_field, Qt::Key_Escape);
  EXPECT_FALSE(v->find_bar->isVisible());
  EXPECT_TRUE(v->isVisible());
  v->setAttribute(Qt::WA_DeleteOnClose, false);
  QTest::keyClick(v->text, Qt::Key_Escape);
  EXPECT_FALSE(v->isVisible());
}

TEST_F(ViewerTest, MatchCaseFindsOnlyTheTextAsTyped) {
  auto v = open("Needle one\r\nneedle two\r\nNEEDLE three\r\nnot here\r\nneedle five\r\n");
  struct Case {
    const char* needle;
    bool exact;
    std::vector<size_t> lines;  // the lines of the matches found in turn, from the top
  };
  const Case cases[] = {
      {"needle", false, {0, 1, 2, 4, 0}}, {"needle", true, {1, 4, 1}},    {"NEEDLE", true, {2, 2}},
      {"Needle", true, {0, 0}},           {"neEdle T", false, {1, 2, 1}}, {"needle T", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.needle) + (c.exact ? " (match case)" : ""));
    v->match_case->setChecked(c.exact);
    v->find_field->clear();  // each search starts afresh from the top
    find(*v, QString::fromLatin1(c.needle));
    std::vector<size_t> found;
    for (size_t i = 0; i < c.lines.size() && v->text->match(); ++i) {
      found.push_back(v->text->match()->line);
      if (found.size() == c.lines.size()) break;
      v->find_next(true);
      ASSERT_TRUE(wait_search(*v));
    }
    EXPECT_EQ(found, c.lines);
    if (c.lines.empty()) {
      EXPECT_EQ(v->find_result->text(), "Not found");
    }
  }
}

TEST_F(ViewerTest, SelectedLinesAreCopied) {
  auto v = open("one\r\ntwo \xE9t\xE9\r\nthree\r\n");
  EXPECT_EQ(v->text->line_count(), 3u);
  v->text->select_lines(1, 2);
  EXPECT_EQ(v->text->selected_text(), QString::fromUtf8("two été\nthree\n"));
  QTest::keyClick(v->text, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("two été\nthree\n"));
}

}  // namespace
}  // namespace cv::test
