// Every window and dialog of the program, on the demo, laid out on the
// screen this run is given: ctest runs this program three times, at scale 1
// on 800x600, QT_SCALE_FACTOR=1.5 on 1280x1024 and 2 on 1920x1080. Each
// window must lie wholly on the screen, centred, with no caption cut: no
// label, button or frame title narrower than its text.
//
// With CVGUI_LAYOUT_SHOTS=DIR each window is also saved there as a picture.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <functional>

#include "dialogs/inputs/advanced_dialogs.h"
#include "dialogs/inputs/file_list_dialog.h"
#include "dialogs/scenario/options.h"
#include "dialogs/scenario/period.h"
#include "dialogs/scenario/region.h"
#include "dialogs/scenario/sources.h"
#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_host.h"
#include "platform/reports_db.h"
#include "shell/about.h"
#include "shell/batch.h"
#include "shell/current.h"
#include "shell/cv_gui.h"
#include "shell/frmdiag.h"
#include "shell/help_window.h"
#include "shell/viewer.h"
#include "state/scenario.h"
#include "support/demo_layout.h"
#include "support/recording_host.h"
#include "support/scratch_dir.h"
#include "support/scripted_chooser.h"

namespace cv::test {
namespace {

std::string name_of(const QWidget* w) {
  return w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
}

// The widest line of a caption as drawn (access-key marks take no room).
int text_width(const QFontMetrics& fm, QString text) {
  text.replace("&&", "\x01").remove('&').replace("\x01", "&");
  int widest = 0;
  for (const QString& line : text.split('\n'))
    widest = std::max(widest, fm.horizontalAdvance(line));
  return widest;
}

void save_shot(QWidget* w, const std::string& name) {
  const QByteArray dir = qgetenv("CVGUI_LAYOUT_SHOTS");
  if (dir.isEmpty()) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
  w->grab().save(QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(name) + "@" + scale +
                 ".png");
}

// The widgets a layout places, through its nested layouts.
void managed_widgets(QLayout* layout, std::vector<QWidget*>& out) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (QWidget* w = item->widget())
      out.push_back(w);
    else if (QLayout* inner = item->layout())
      managed_widgets(inner, out);
  }
}

// No two controls a layout places side by side cover each other, and none
// is squeezed below the least size it needs: a layout given less room than
// its controls need lets them overlap or cuts them.
void expect_no_overlap(QWidget* parent) {
  if (!parent->layout()) return;
  std::vector<QWidget*> placed;
  managed_widgets(parent->layout(), placed);
  std::erase_if(placed, [](QWidget* w) { return !w->isVisible() || w->isWindow(); });
  for (size_t i = 0; i < placed.size(); ++i) {
    QWidget* a = placed[i];
    const QSize least = a->minimumSizeHint().boundedTo(a->maximumSize());
    if (a->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored && least.width() > 0) {
      EXPECT_GE(a->width(), least.width()) << name_of(a) << " squeezed in " << name_of(parent);
    }
    if (a->sizePolicy().verticalPolicy() != QSizePolicy::Ignored && least.height() > 0) {
      EXPECT_GE(a->height(), least.height()) << name_of(a) << " squeezed in " << name_of(parent);
    }
    for (size_t j = i + 1; j < placed.size(); ++j)
      EXPECT_FALSE(a->geometry().intersects(placed[j]->geometry()))
          << name_of(a) << " and " << name_of(placed[j]) << " overlap in " << name_of(parent);
  }
}

// The checks every window passes once shown.
void expect_laid_out(QWidget* w, bool centred = true) {
  SCOPED_TRACE(name_of(w));
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  ASSERT_TRUE(w->isVisible());
  const QRect area = w->screen()->availableGeometry();
  const QRect frame = w->frameGeometry();
  EXPECT_TRUE(area.contains(frame))
      << "window " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
      << " on a screen of " << area.width() << "x" << area.height();
  if (centred) {
    EXPECT_NEAR(frame.center().x(), area.center().x(), 2) << "not centred: x " << frame.x();
    EXPECT_NEAR(frame.center().y(), area.center().y(), 2)
        << "not centred: y " << frame.y() << ", height " << frame.height();
  }
  expect_no_overlap(w);
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (!c->isVisibleTo(w) || c->window() != w) continue;
    expect_no_overlap(c);
    const QFontMetrics fm = c->fontMetrics();
    if (auto* l = qobject_cast<QLabel*>(c)) {
      if (l->text().isEmpty() || !l->pixmap().isNull()) continue;
      if (l->wordWrap()) {
        EXPECT_GE(l->height(), l->heightForWidth(l->width())) << name_of(l) << " cut";
      } else {
        EXPECT_GE(l->contentsRect().width(), text_width(fm, l->text()))
            << name_of(l) << " \"" << l->text().toStdString() << "\" cut";
      }
    } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
      if (b->text().isEmpty()) continue;
      EXPECT_GE(b->width(), b->sizeHint().width())
          << name_of(b) << " \"" << b->text().toStdString() << "\" cut";
    } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
      EXPECT_GE(g->width(), text_width(fm, g->title())) << name_of(g) << " title cut";
    }
  }
  save_shot(w, name_of(w));
}

// Lists whose lines must be readable whole: every line fits the list.
void expect_lines_fit(QListWidget* list) {
  SCOPED_TRACE(name_of(list));
  ASSERT_GT(list->count(), 0);
  const QFontMetrics fm = list->fontMetrics();
  for (int i = 0; i < list->count(); ++i)
    EXPECT_LE(fm.horizontalAdvance(list->item(i)->text()) + 8, list->viewport()->width())
        << "line \"" << list->item(i)->text().toStdString() << "\" cut";
}

class WindowLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    demo = scratch.path() + "/demo";
    ASSERT_TRUE(lay_out_demo(demo)) << "scripts/lay-out-demo " << demo;
    if (!std::filesystem::exists(demo + "/model/reports/reports.mdb"))
      GTEST_SKIP() << "the demo reports database is not built";
    host.program_directory = demo;
    db = make_reports_db();
    gui = std::make_unique<CVGui>(state, host, *db, chooser);
    gui->set_chooser_factory([](QWidget*) { return std::make_unique<ScriptedChooser>(); });
    gui->startup();
    ASSERT_TRUE(host.messages.empty()) << host.messages[0].text;
    gui->show();
  }
  void TearDown() override {
    gui.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ScratchDir scratch{"cvgui-layout"};
  std::string demo;
  RecordingHost host;
  ScriptedChooser chooser;
  std::unique_ptr<ReportsDb> db;
  Scenario state;
  std::unique_ptr<CVGui> gui;
};

TEST_F(WindowLayout, MainWindow) {
  expect_laid_out(gui.get());
}

TEST_F(WindowLayout, ScenarioDialogs) {
  for (int element = 0; element < 4; ++element) {
    gui->MnuScen[size_t(element)]->trigger();
    QWidget* d = QApplication::activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != gui.get()) d = w;
    ASSERT_NE(d, nullptr);
    expect_laid_out(d);
    d->close();
  }
}

TEST_F(WindowLayout, SourcesShowTheirDescriptionsWhole) {
  gui->MnuScen[3]->trigger();
  sorces* d = gui->sources_dialog();
  ASSERT_NE(d, nullptr);
  expect_laid_out(d);
  expect_lines_fit(d->Selected);
  expect_lines_fit(d->CodeDesc);
}

TEST_F(WindowLayout, AdvancedDialogs) {
  for (int element = 0; element < 9; ++element) {
    gui->mnuadvopt[size_t(element)]->trigger();
    QWidget* d = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != gui.get()) d = w;
    ASSERT_NE(d, nullptr) << "element " << element;
    // A dialog laid out at a position of its own keeps it.
    auto* list_dialog = dynamic_cast<FileListDialog*>(d);
    expect_laid_out(d, !list_dialog || list_dialog->pattern().centred);
    d->close();
    QApplication::processEvents();
  }
}

TEST_F(WindowLayout, SmallWindows) {
  gui->MnuAbout->trigger();
  expect_laid_out(gui->about_window);
  gui->MnuCur->trigger();
  expect_laid_out(gui->current_window);
  gui->MnuDiag->trigger();
  expect_laid_out(gui->diag_window);
  gui->MnuBatch[0]->trigger();
  expect_laid_out(gui->batch_window);
}

// The Batch window with a list: every column but the last shown, which
// takes the room left, is as wide as its header and its rows' texts.
TEST_F(WindowLayout, BatchColumnsAreNotCut) {
  std::vector<std::string> files;
  for (const char* name : {"seasonal summer variant with a long name.opt", "b.opt"}) {
    files.push_back(demo + "/model/" + name);
    std::filesystem::copy_file(demo + "/model/demo.opt", files.back());
  }
  gui->MnuBatch[0]->trigger();
  Batch* batch = gui->batch_window;
  ASSERT_NE(batch, nullptr);
  batch->set_files(files);
  expect_laid_out(batch);
  // (sizeHintForColumn is public on the view's base.)
  QAbstractItemView* table = batch->grdBatch;
  QHeaderView* header = batch->grdBatch->horizontalHeader();
  for (int column = 0; column < table->model()->columnCount(); ++column) {
    if (header->visualIndex(column) == header->count() - 1) continue;
    SCOPED_TRACE("column " +
                 table->model()->headerData(column, Qt::Horizontal).toString().toStdString());
    EXPECT_GE(batch->grdBatch->columnWidth(column), table->sizeHintForColumn(column));
    EXPECT_GE(batch->grdBatch->columnWidth(column), header->sectionSizeHint(column));
  }
}

TEST_F(WindowLayout, ViewerAndHelp) {
  Viewer* v = gui->open_viewer(demo + "/model/demo.opt");
  expect_laid_out(v);
  v->show_find();
  expect_laid_out(v);
  gui->MnuHelp->trigger();
  expect_laid_out(gui->help_window);
}

// The message boxes and the question of the desktop host: title app_title,
// on the screen, the question's default answer No.
TEST_F(WindowLayout, MessageBoxesCarryTheProgramsTitle) {
  QtHost desktop({demo, demo});
  struct Seen {
    std::string title;
    bool default_no = false;
  } seen;
  auto inspect = [&] {
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      expect_laid_out(box);
      seen.title = box->windowTitle().toStdString();
      seen.default_no =
          static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::No);
      box->done(QMessageBox::No);
    });
  };
  inspect();
  desktop.message("Error: Cannot save file: Cancel was selected.", MsgKind::Plain, "");
  EXPECT_EQ(seen.title, "US ZTA CALVANE MODEL");
  inspect();
  desktop.message("Problem starting Core Model\n\nCommand string: x", MsgKind::Exclamation,
                  "US ZTA CALVANE MODEL");
  EXPECT_EQ(seen.title, "US ZTA CALVANE MODEL");
  inspect();
  EXPECT_FALSE(desktop.ask_yes_no("Would you like to continue anyway?", "US ZTA CALVANE MODEL"));
  EXPECT_TRUE(seen.default_no);
}

// The file chooser: on the screen, and its list's columns (name, size,
// date) wide enough for what they show.
TEST_F(WindowLayout, FileChooserColumnsAreNotCut) {
  QtFileChooser real(gui.get());
  QFileDialog dialog(gui.get());
  real.InitDir = demo + "/data/ALLOCATE";
  real.Filter = "Allocation files (*.alo)|*.alo|All files (*.*)|*.*";
  real.DialogTitle = "Select Allocation file";
  real.configure(dialog, false);
  dialog.show();
  auto* view = dialog.findChild<QTreeView*>("treeView");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 5; }, 10000));
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  expect_laid_out(&dialog);
  QHeaderView* header = view->header();
  const QModelIndex root = view->rootIndex();
  for (int column : {0, 1, 3}) {
    SCOPED_TRACE("column " + std::to_string(column));
    EXPECT_FALSE(header->isSectionHidden(column));
    int widest = header->sectionSizeHint(column);
    for (int row = 0; row < view->model()->rowCount(root); ++row)
      widest =
          std::max(widest, view->sizeHintForIndex(view->model()->index(row, column, root)).width());
    EXPECT_GE(header->sectionSize(column), widest);
  }
  EXPECT_LE(header->length(), view->viewport()->width() + 1) << "columns run past the list";
  // The places on the left are named whole.
  auto* sidebar = dialog.findChild<QListView*>("sidebar");
  ASSERT_NE(sidebar, nullptr);
  for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
    const QModelIndex place = sidebar->model()->index(row, 0);
    EXPECT_LE(sidebar->sizeHintForIndex(place).width(), sidebar->viewport()->width())
        << "place \"" << place.data().toString().toStdString() << "\" cut";
  }
}

}  // namespace
}  // namespace cv::test
