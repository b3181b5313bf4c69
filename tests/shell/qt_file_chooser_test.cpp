// The file selection dialog over QFileDialog.
#include "platform/qt/qt_file_chooser.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "base/errors.h"
#include "platform/fs.h"
#include "support/scratch_dir.h"

namespace cv::test {
namespace {

// One case: filter holds description|pattern pairs in a single string, and expected lists what the
// dialog gets, one entry per pair.
struct FilterCase {
  std::string filter;
  QStringList expected;
};

class QtFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(QtFilterTest, ConvertsEachPair) {
  EXPECT_EQ(qt_name_filters(GetParam().filter), GetParam().expected);
}

// Blanks around the bars are dropped, so "| *.opt |" still gives "*.opt". "*.*" turns into "*",
// because a Qt wildcard "*.*" would demand a dot and miss a name such as README. A description
// without its pattern in brackets gets it added, with semicolons turned into blanks:
// "Allocation|*.alo;*.xrf" gives "Allocation (*.alo *.xrf)".
INSTANTIATE_TEST_SUITE_P(
    Filters, QtFilterTest,
    ::testing::Values(FilterCase{"Option files (*.opt)| *.opt |All files (*.*) | *.*",
                                 {"Option files (*.opt)", "All files (*)"}},
                      FilterCase{
                          "option (*.opt)|*.opt |text files (*.txt)|*.txt|All files (*.*)|*.*",
                          {"option (*.opt)", "text files (*.txt)", "All files (*)"}},
                      FilterCase{"(*.me)|*.me", {"(*.me)"}},
                      FilterCase{"Growth Files (*.grw) | *.grw | All files (*.*) |  *.*",
                                 {"Growth Files (*.grw)", "All files (*)"}},
                      FilterCase{"Allocation|*.alo;*.xrf", {"Allocation (*.alo *.xrf)"}}));

// Shows the chooser and lets handle() act on the dialog once it is up.
template <class F>
std::optional<std::string> show_with(QtFileChooser& chooser, bool save, F handle) {
  // Queued before the dialog is shown, since ShowOpen and ShowSave return only when the dialog has
  // ended; the timer fires inside the dialog's own event loop. So handle() must accept or reject
  // the dialog, or the test hangs.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    handle(*dialog);
  });
  std::optional<std::string> before = chooser.FileName;
  // A HostError raised by a cancel passes straight through here to the test that expects it.
  if (save)
    chooser.ShowSave();
  else
    chooser.ShowOpen();
  return chooser.FileName;
}

TEST(QtFileChooser, SetsTheDialogUpFromItsProperties) {
  ScratchDir dir;
  QtFileChooser chooser;
  chooser.Filter = "Option files (*.opt)| *.opt |All files (*.*) | *.*";
  // Counted from 1, so 2 selects the second pair, "All files (*)".
  chooser.FilterIndex = 2;
  chooser.DialogTitle = "Save option file as ";
  chooser.InitDir = dir.path();
  chooser.FileName = "base.opt";
  chooser.Flags = 10;
  QFileDialog dialog;
  // configure() is applied to a dialog that is never shown, so its settings can be read without an
  // event loop.
  chooser.configure(dialog, true);
  EXPECT_EQ(dialog.windowTitle(), "Save option file as ");
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog.selectedNameFilter(), "All files (*)");
  EXPECT_EQ(dialog.directory().absolutePath().toStdString(), dir.path());
  // A double negative: false means the user is asked before a file is overwritten. Flags of 10
  // give that, flags of 0 below do not.
  EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_FALSE(dialog.filter() & QDir::CaseSensitive);

  chooser.Flags = 0;
  // A fresh dialog, so that no option set by the first configure() carries over.
  QFileDialog plain;
  chooser.configure(plain, true);
  EXPECT_TRUE(plain.testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(QtFileChooser, ConfirmedChoiceGivesThePathAndTitle) {
  ScratchDir dir;
  write_file(dir.path() + "/Run.OPT", "x");
  QtFileChooser chooser;
  chooser.Filter = "Option files (*.opt)| *.opt |All files (*.*) | *.*";
  chooser.InitDir = dir.path();
  chooser.CancelError = true;
  show_with(chooser, false, [&](QFileDialog& d) {
    d.selectFile(QString::fromStdString(dir.path() + "/Run.OPT"));
    // accept() is protected in QFileDialog but public in QDialog; being virtual, the call through
    // the base still runs the file dialog's own version.
    static_cast<QDialog&>(d).accept();
  });
  EXPECT_EQ(chooser.FileName, dir.path() + "/Run.OPT");
  EXPECT_EQ(chooser.FileTitle, "Run.OPT");
}

// The dialog gives the file system's UTF-8; the chooser's FileName and
// FileTitle are path texts (Windows-1252) like every path of the scenario.
TEST(QtFileChooser, ChosenNameOutsideAsciiBecomesAPathText) {
  ScratchDir dir;
  const std::string native = dir.path() + "/R\xC3\xBCn.opt";  // "Rün.opt" in UTF-8
  write_file(native, "x");
  QtFileChooser chooser;
  chooser.Filter = "Option files (*.opt)| *.opt |All files (*.*) | *.*";
  chooser.InitDir = dir.path();
  show_with(chooser, false, [&](QFileDialog& d) {
    d.selectFile(QString::fromStdString(native));
    static_cast<QDialog&>(d).accept();
  });
  // The two UTF-8 bytes C3 BC become the single byte FC. The folder goes through path_text() as
  // well, since the whole path is converted.
  EXPECT_EQ(chooser.FileName, path_text(dir.path()) + "/R\xFCn.opt");
  EXPECT_EQ(chooser.FileTitle, "R\xFCn.opt");
  // The converted name must still lead to the file on disk, whose name is in UTF-8.
  EXPECT_TRUE(file_exists(chooser.FileName, FileKind::File));
}

TEST(QtFileChooser, CancelFailsWhenCancelErrorIsSet) {
  QtFileChooser chooser;
  chooser.CancelError = true;
  chooser.FileName = "kept.opt";
  try {
    show_with(chooser, false, [](QFileDialog& d) { d.reject(); });
    // Reached only when the cancel raised nothing.
    FAIL() << "no failure";
  } catch (const HostError& e) {
    EXPECT_EQ(e.number(), err::dialog_cancelled);
  }
}

TEST(QtFileChooser, CancelReturnsAndKeepsTheFileNameOtherwise) {
  QtFileChooser chooser;
  chooser.CancelError = false;
  chooser.FileName = "kept.opt";
  show_with(chooser, true, [](QFileDialog& d) { d.reject(); });
  EXPECT_EQ(chooser.FileName, "kept.opt");
}

// The names the dialog lists in its folder once it has read it.
QStringList listed_names(QFileDialog& d) {
  // The model serves only as a check that the dialog has its file list; the rows are read through
  // the view, which shows them after filtering. QFileSystemModel reads folders in the background,
  // so rows arrive only while events are processed. The wait ends at the first row, or after five
  // seconds with an empty list if nothing matches.
  auto* model = d.findChild<QFileSystemModel*>();
  auto* view = d.findChild<QAbstractItemView*>("listView");
  if (!model || !view) return {};
  // The root index is read anew: the dialog's proxy model rebuilds its
  // indexes whenever the folder's rows change.
  (void)QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }, 5000);
  QModelIndex root = view->rootIndex();
  QStringList names;
  for (int r = 0; r < view->model()->rowCount(root); ++r)
    names << view->model()->index(r, 0, root).data().toString();
  // Sorted by character code, capitals first: "README" comes before "b.opt".
  names.sort();
  return names;
}

TEST(QtFileChooser, PatternsMatchWithoutRegardToCaseAndStarDotStarListsEveryFile) {
  ScratchDir dir;
  for (const char* n : {"A.OPT", "b.opt", "c.txt", "README"}) write_file(dir.path() + "/" + n, "");
  QtFileChooser chooser;
  chooser.Filter = "Option files (*.opt)| *.opt |All files (*.*) | *.*";
  chooser.InitDir = dir.path();
  QStringList options, all;
  show_with(chooser, false, [&](QFileDialog& d) {
    options = listed_names(d);
    d.selectNameFilter("All files (*)");
    // The rows of the old filter are still there just after the change, so the wait in
    // listed_names() would end at once; this pause lets the new filter take effect first.
    QTest::qWait(50);
    all = listed_names(d);
    d.reject();
  });
  EXPECT_EQ(options, (QStringList{"A.OPT", "b.opt"}));
  EXPECT_EQ(all, (QStringList{"A.OPT", "README", "b.opt", "c.txt"}));
}

// A program of this host: no extension, executable.
void write_program(const std::string& path) {
  write_file(path, "#!/bin/sh\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(QtFileChooser, StarDotExeAlsoListsProgramsWithoutExtension) {
  ScratchDir dir;
  // The files differ in one trait at a time: demo_model is executable without an extension, run.sh
  // is executable but has one, and notes has none but is not executable. Only the first may join
  // CALVANE.EXE.
  write_program(dir.path() + "/demo_model");
  write_program(dir.path() + "/run.sh");
  for (const char* n : {"CALVANE.EXE", "notes", "base.opt"}) write_file(dir.path() + "/" + n, "");
  QtFileChooser chooser;
  chooser.Filter = "option (*.opt)|*.opt |text files (*.txt)|*.txt|All files (*.*)|*.*";
  chooser.InitDir = dir.path();
  QStringList options;
  show_with(chooser, false, [&](QFileDialog& d) {
    options = listed_names(d);
    d.reject();
  });
  // The first start's filters, kept as quoted.
  chooser.Filter = "model (*.exe)|*.exe";
  QStringList programs;
  bool enabled = false;
  show_with(chooser, false, [&](QFileDialog& d) {
    // The filter itself stays as given, so demo_model is not listed through an added pattern.
    EXPECT_EQ(d.nameFilters(), QStringList{"model (*.exe)"});
    programs = listed_names(d);
    auto* view = d.findChild<QAbstractItemView*>("listView");
    for (int r = 0; view && r < view->model()->rowCount(view->rootIndex()); ++r) {
      QModelIndex i = view->model()->index(r, 0, view->rootIndex());
      // A file dialog can list an entry greyed out, so being listed is not enough: the program
      // must also be selectable.
      if (i.data().toString() == "demo_model") enabled = i.flags() & Qt::ItemIsEnabled;
    }
    d.reject();
  });
  EXPECT_EQ(options, QStringList{"base.opt"});
  EXPECT_EQ(programs, (QStringList{"CALVANE.EXE", "demo_model"}));
  EXPECT_TRUE(enabled);
}

}  // namespace
}  // namespace cv::test
