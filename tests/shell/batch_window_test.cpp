// The Batch window through its controls, as a user works with it: files
// added through the program's chooser (several at once), the batch run on a
// stand-in model that misbehaves in every way, conflicts refused before
// anything starts, Stop and closing asking first, the list remembered and
// saved, results exported, a row's message file and option file opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <sstream>

#include "batch/batch_fixture.h"
#include "shell/batch.h"
#include "shell/batch_table.h"
#include "shell/cv_gui.h"
#include "shell/settings.h"
#include "support/gui/shell_env.h"
#include "support/scripted_chooser.h"
#include "support/slurm_cluster.h"

namespace cv::test {
namespace {

namespace fsys = std::filesystem;
using ::testing::HasSubstr;

// Tests call begin() first, then open the Batch window through the menu and reach it through
// batch(). What the user would pick is queued in choices beforehand, what the user would answer in
// host.answers, and the messages and questions shown are read back from host.
class BatchWindow : public ShellTest {
 protected:
  BatchWindow() {
    options_dir = env.root.make_dir("options");
    write_script(env.model_exe_path, standin_model);
    env.write_ini();
  }
  ~BatchWindow() override { ::unsetenv("CV_STANDIN_SECONDS"); }

  CVGui& begin() {
    CVGui& w = window();
    // Set before started() and show(), so no chooser comes from elsewhere. Each call hands over a
    // new chooser, while its answers and records stay in the fixture and outlive it.
    w.set_chooser_factory([this](QWidget*) -> std::unique_ptr<FileChooser> {
      return std::make_unique<ScriptedChooser>(&choices);
    });
    started();
    w.show();
    return w;
  }

  // With the defaults, option_file("b") names outputs\b.msg and outputs\b.out, relative and with a
  // backslash. Passing a message or output path makes two files collide on purpose. Returns the
  // full path of the option file.
  std::string option_file(const std::string& name, const std::string& message = "",
                          const std::string& output = "") {
    std::string path = options_dir + "/" + name + ".opt";
    write_file(path, batch_option_text("RUN " + name,
                                       message.empty() ? "outputs\\" + name + ".msg" : message,
                                       output.empty() ? "outputs\\" + name + ".out" : output));
    return path;
  }

  // One show of the chooser takes the whole list, as a user marking several files at once would;
  // single answers and cancels go into script instead.
  void choose_files(const std::vector<std::string>& paths) { choices.setNextFileNames(paths); }

  // Opens a menu by its access key and chooses an item by its own.
  void menu_keys(CVGui& w, Qt::Key menu, Qt::Key item) {
    // Key presses depend on the window being active. The result of the wait is dropped, as a menu
    // that stays shut is reported by the assertion on the popup.
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    (void)QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }, 1000);
    QTest::keyClick(&w, menu, Qt::AltModifier);
    // The open menu is a window of its own, and the item's key goes to it without Alt. The
    // assertion ends this helper only, so callers still check what the item should have opened.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the menu did not open";
    QTest::keyClick(popup, item);
  }

  // Null before begin() and again once a closed window has really been deleted, which takes
  // process_deferred_deletes(). Ask again after each close instead of keeping the pointer.
  Batch* batch() { return gui ? gui->batch_window.data() : nullptr; }

  // The text of a cell of the batch's table.
  std::string cell(int row, int column) {
    // Reads the model behind the table, so the text is what the table would display even for a
    // cell scrolled out of view. The Batch window must be open.
    QAbstractItemModel* m = batch()->grdBatch->model();
    return m->data(m->index(row, column)).toString().toStdString();
  }
  std::vector<std::string> column(int c) {
    std::vector<std::string> v;
    for (int r = 0; r < batch()->grdBatch->model()->rowCount(); ++r) v.push_back(cell(r, c));
    return v;
  }

  // Waits with the event loop running, without which the window would not hear that a run has
  // ended. Returns false at the time limit. The window must stay open meanwhile, since each check
  // goes through batch().
  bool wait_ended(int ms = 30000) {
    return QTest::qWaitFor([this] { return !batch()->running(); }, ms);
  }

  // Events are processed so that buttons depending on the selection are up to date before the test
  // looks at them.
  void select_row(int row) {
    batch()->grdBatch->selectRow(row);
    QApplication::processEvents();
  }

  // The full path, with forward slashes, of what the option files call outputs\f.
  std::string outputs(const std::string& f) { return env.model_dir + "/outputs/" + f; }

  std::string options_dir;
  // The Batch window makes a chooser for each show: all answer from this
  // one's script and are recorded in its shows.
  ScriptedChooser choices;
  // Short names for parts of choices, which is why they are declared after it. Each show takes one
  // entry of script; std::nullopt is a cancel.
  std::deque<std::optional<std::string>>& script = choices.script;
  std::vector<ChooserShow>& shows = choices.shows;
};

TEST_F(BatchWindow, SelectOptionFilesOpensTheWindowWithAddForSeveralFiles) {
  CVGui& w = begin();
  choose_files({option_file("a"), option_file("b"), option_file("c")});
  // Alt+B opens the Batch menu and S chooses the item, which opens the window and its chooser in
  // one go.
  menu_keys(w, Qt::Key_B, Qt::Key_S);
  ASSERT_NE(batch(), nullptr);
  EXPECT_EQ(batch()->windowTitle().toStdString(), "Batch");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].title, "Add option files");
  EXPECT_TRUE(shows[0].flags & chooser_flags::allow_multi_select);
  EXPECT_EQ(shows[0].filter, "Option files (*.opt)|*.opt|All files (*.*)|*.*");
  EXPECT_EQ(column(BatchTable::File), (std::vector<std::string>{"a.opt", "b.opt", "c.opt"}));
  // The fixture passes "RUN a"; the table shows the title in upper case.
  EXPECT_EQ(cell(0, BatchTable::Title), "RUN A");
  EXPECT_EQ(cell(0, BatchTable::Period), "Seasonal Summer 2026");
  EXPECT_EQ(cell(0, BatchTable::Region), "US total");
  // Only the last part of outputs\b.msg is shown.
  EXPECT_EQ(cell(1, BatchTable::Message), "b.msg");
  EXPECT_EQ(cell(1, BatchTable::Output), "b.out");
  EXPECT_EQ(cell(2, BatchTable::State), "ready");
  EXPECT_EQ(batch()->lblProgress->text().toStdString(), "3 option files");

  // Adding a file that is listed already changes nothing; a cancel neither.
  choose_files({options_dir + "/b.opt"});
  QTest::mouseClick(batch()->cmdAdd, Qt::LeftButton);
  script.push_back(std::nullopt);
  QTest::mouseClick(batch()->cmdAdd, Qt::LeftButton);
  EXPECT_EQ(batch()->runs().size(), 3u);
  // One show from opening the window, one for the file already listed and one for the cancel: the
  // chooser did appear each time although the list stayed at three.
  EXPECT_EQ(shows.size(), 3u);
}

TEST_F(BatchWindow, RunBatchRunsTheListAndTellsEachOutcomeApart) {
  CVGui& w = begin();
  // The names steer the outcomes: ok ends with 0 and an output file, fail with exit 3, crash by a
  // signal, and nothing with 0 but without an output file.
  choose_files(
      {option_file("ok"), option_file("fail"), option_file("crash"), option_file("nothing")});
  menu_keys(w, Qt::Key_B, Qt::Key_S);
  QTest::keyClick(batch(), Qt::Key_Escape);  // closed; the list is kept
  // Closing only schedules the deletion; without this step batch() would still return the old
  // window.
  process_deferred_deletes();
  ASSERT_EQ(batch(), nullptr);

  menu_keys(w, Qt::Key_B, Qt::Key_R);  // Run Batch: opens the window and starts the list
  ASSERT_NE(batch(), nullptr);
  EXPECT_TRUE(batch()->running());
  EXPECT_FALSE(batch()->cmdRun->isEnabled());
  EXPECT_FALSE(batch()->cmdAdd->isEnabled());
  ASSERT_TRUE(wait_ended());
  // The last row ended with exit code 0 and still counts as failed, because its output file is
  // missing. The exit code alone does not decide.
  EXPECT_EQ(column(BatchTable::State),
            (std::vector<std::string>{"done", "failed", "failed", "failed"}));
  EXPECT_EQ(column(BatchTable::Exit), (std::vector<std::string>{"0", "exit 3", "SIGSEGV", "0"}));
  // The size is added to the name when a run has left its output file; the failed run below shows
  // the bare name.
  EXPECT_EQ(cell(0, BatchTable::Output), "ok.out  13 bytes");
  EXPECT_EQ(cell(1, BatchTable::Output), "fail.out");
  QAbstractItemModel* m = batch()->grdBatch->model();
  EXPECT_THAT(m->data(m->index(3, BatchTable::State), Qt::ToolTipRole).toString().toStdString(),
              HasSubstr("wrote no output file"));
  // Counts runs that have ended, failed ones included, so the bar is full at 4 although one run
  // succeeded.
  EXPECT_EQ(batch()->prgBatch->value(), 4);
  EXPECT_THAT(batch()->lblProgress->text().toStdString(),
              ::testing::MatchesRegex("4 runs ended in 0:[0-5][0-9]: 1 done, 3 failed"));
  EXPECT_TRUE(batch()->cmdRun->isEnabled());
  EXPECT_TRUE(host.messages.empty());
  // A single run is untouched by the batch: the main window's file is still the same.
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (base.opt)");
}

TEST_F(BatchWindow, ConflictsAndUnreadableFilesAreRefusedBeforeAnythingStarts) {
  CVGui& w = begin();
  // The collisions are spelled differently: b names a's message file by a relative path with a
  // backslash, c names a's output file by its full path. Both must be resolved before they are
  // compared.
  choose_files({option_file("a"), option_file("b", "outputs\\a.msg"),
                option_file("c", "", outputs("a.out")), options_dir + "/gone.opt"});
  // The file has to exist while the chooser's list is added and is removed afterwards, so what
  // fails is the check made when Run is pressed.
  write_file(options_dir + "/gone.opt", "not an option file\r\n");
  menu_keys(w, Qt::Key_B, Qt::Key_S);
  fsys::remove(options_dir + "/gone.opt");
  QTest::mouseClick(batch()->cmdRun, Qt::LeftButton);
  EXPECT_FALSE(batch()->running());
  // All three problems come in one message, so the user can mend them together.
  ASSERT_EQ(host.messages.size(), 1u);
  const std::string& text = host.messages[0].text;
  EXPECT_THAT(text, HasSubstr("The batch cannot start:"));
  EXPECT_THAT(text, HasSubstr("row 4 (gone.opt) cannot be run: no such file"));
  EXPECT_THAT(text, HasSubstr(outputs("a.msg") + " is the message file of row 1 (a.opt) and the "
                                                 "message file of row 2 (b.opt)"));
  EXPECT_THAT(text, HasSubstr(outputs("a.out") + " is the output file of row 1 (a.opt) and the "
                                                 "output file of row 3 (c.opt)"));
  EXPECT_EQ(cell(3, BatchTable::State), "cannot run");
  EXPECT_FALSE(fsys::exists(env.model_dir + "/started.txt")) << "a model was started";
}

TEST_F(BatchWindow, StopAsksAndThenEndsTheRunningAndTheWaitingRuns) {
  begin();
  choose_files({option_file("hang1"), option_file("hang2"), option_file("hang3")});
  find_action(gui.get(), "MnuBatch0")->trigger();
  // One run at a time, so the second row is certain to be waiting while the first one runs.
  batch()->spnWidth->setValue(1);
  QTest::mouseClick(batch()->cmdRun, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([this] { return cell(0, BatchTable::State) == "running"; }, 10000));
  EXPECT_EQ(cell(1, BatchTable::State), "queued");

  host.answers = {false};  // No: nothing happens
  QTest::mouseClick(batch()->cmdStop, Qt::LeftButton);
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_THAT(host.questions[0], HasSubstr("Stop the batch?"));
  // Gives a stop that was wrongly sent time to take effect; checking at once could miss it.
  QTest::qWait(100);
  EXPECT_TRUE(batch()->running());

  host.answers = {true};
  QTest::mouseClick(batch()->cmdStop, Qt::LeftButton);
  ASSERT_TRUE(wait_ended());
  // Stop ends the run in progress and takes the two waiting ones off the queue, all with the same
  // state. The empty elapsed time below tells a waiting run from one that was cut short.
  EXPECT_EQ(column(BatchTable::State), (std::vector<std::string>{"stopped", "stopped", "stopped"}));
  EXPECT_EQ(cell(1, BatchTable::Elapsed), "") << "a waiting run never started";
}

TEST_F(BatchWindow, ClosingWhileRunningAsksAndNoKeepsTheBatch) {
  begin();
  choose_files({option_file("hang")});
  find_action(gui.get(), "MnuBatch0")->trigger();
  QTest::mouseClick(batch()->cmdRun, Qt::LeftButton);
  ASSERT_TRUE(batch()->running());
  // The answer must be queued before the key is pressed, because the question is asked and
  // answered while the close is handled.
  host.answers = {false};
  QTest::keyClick(batch(), Qt::Key_Escape);
  process_deferred_deletes();
  ASSERT_NE(batch(), nullptr) << "closed although the user said No";
  EXPECT_TRUE(batch()->isVisible());
  EXPECT_TRUE(batch()->running());
  host.answers = {true};
  batch()->close();
  process_deferred_deletes();
  EXPECT_EQ(batch(), nullptr);
  // One question for each attempt to close; the answer No is not remembered for the next.
  EXPECT_EQ(host.questions.size(), 2u);
}

TEST_F(BatchWindow, EngineWidthAndListAreRememberedAcrossOpenings) {
  begin();
  choose_files({option_file("a"), option_file("b")});
  find_action(gui.get(), "MnuBatch0")->trigger();
  // Neither value is saved by a button of its own: closing the window has to be enough.
  batch()->spnWidth->setValue(3);
  batch()->spnTimeLimit->setValue(90);
  batch()->close();
  process_deferred_deletes();
  // No file choice is queued this time, so the two rows seen below can come only from the
  // remembered list.
  find_action(gui.get(), "MnuBatch1")->trigger();  // opens and runs the remembered list
  ASSERT_NE(batch(), nullptr);
  EXPECT_EQ(batch()->spnWidth->value(), 3);
  EXPECT_EQ(batch()->spnTimeLimit->value(), 90);
  EXPECT_EQ(batch()->cboEngine->currentText().toStdString(), "local");
  EXPECT_EQ(batch()->files(),
            (std::vector<std::string>{options_dir + "/a.opt", options_dir + "/b.opt"}));
  // Kept beside the recent files, in the one settings file of the program.
  const BatchSettings kept = Settings(env.home).batch();
  // kept comes from a new Settings object on the same home folder, so these values were really
  // written and are not just held by the window.
  EXPECT_EQ(kept.width, 3);
  EXPECT_EQ(kept.files.size(), 2);
  EXPECT_FALSE(Settings(env.home).recent_files().isEmpty());
  ASSERT_TRUE(wait_ended());
  EXPECT_EQ(column(BatchTable::State), (std::vector<std::string>{"done", "done"}));
}

TEST_F(BatchWindow, MoveUpMoveDownAndRemoveChangeTheList) {
  begin();
  choose_files({option_file("a"), option_file("b"), option_file("c")});
  find_action(gui.get(), "MnuBatch0")->trigger();
  // Row 2 is c.opt, and the selection travels with it: up to row 1, up to row 0, down to row 1,
  // where Remove takes it out. If the selection stayed behind, the second Up would move a
  // different file.
  select_row(2);
  QTest::mouseClick(batch()->cmdUp, Qt::LeftButton);
  EXPECT_EQ(column(BatchTable::File), (std::vector<std::string>{"a.opt", "c.opt", "b.opt"}));
  QTest::mouseClick(batch()->cmdUp, Qt::LeftButton);
  EXPECT_EQ(column(BatchTable::File), (std::vector<std::string>{"c.opt", "a.opt", "b.opt"}));
  EXPECT_FALSE(batch()->cmdUp->isEnabled()) << "the first row cannot move up";
  QTest::mouseClick(batch()->cmdDown, Qt::LeftButton);
  EXPECT_EQ(column(BatchTable::File), (std::vector<std::string>{"a.opt", "c.opt", "b.opt"}));
  QTest::mouseClick(batch()->cmdRemove, Qt::LeftButton);
  EXPECT_EQ(column(BatchTable::File), (std::vector<std::string>{"a.opt", "b.opt"}));
}

TEST_F(BatchWindow, SaveListWritesThePlainListAndLoadListReadsIt) {
  begin();
  choose_files({option_file("a"), option_file("b")});
  find_action(gui.get(), "MnuBatch0")->trigger();
  const std::string list = env.root.file("runs.list");
  // Queued before the click, as the chooser takes its answer while the click is handled.
  script.push_back(list);
  QTest::mouseClick(batch()->cmdSaveList, Qt::LeftButton);
  EXPECT_EQ(shows.back().title, "Save batch list");
  // One full path per line, each ended by a single line feed, in the order of the table.
  EXPECT_EQ(read_file(list), options_dir + "/a.opt\n" + options_dir + "/b.opt\n");

  // The comment line and the empty line must not become rows. Loading replaces the list: a.opt and
  // b.opt are gone afterwards, not followed by c.opt.
  write_file(list, "# the cold season\n" + options_dir + "/c.opt\n\n");
  option_file("c");
  script.push_back(list);
  QTest::mouseClick(batch()->cmdLoadList, Qt::LeftButton);
  EXPECT_EQ(column(BatchTable::File), (std::vector<std::string>{"c.opt"}));
}

TEST_F(BatchWindow, ExportResultsWritesOneCsvRowPerRun) {
  begin();
  choose_files({option_file("ok"), option_file("fail")});
  find_action(gui.get(), "MnuBatch0")->trigger();
  QTest::mouseClick(batch()->cmdRun, Qt::LeftButton);
  ASSERT_TRUE(wait_ended());
  const std::string csv = env.root.file("results.csv");
  script.push_back(csv);
  QTest::mouseClick(batch()->cmdExport, Qt::LeftButton);
  std::string text = read_file(csv);
  EXPECT_THAT(text, ::testing::StartsWith("file,title1,period,region,state,start,end,elapsed_s,"
                                          "exit,detail,message_file,message_size,message_time,"
                                          "output_file,output_size,output_time,log_file\r\n"));
  // The comparison stops after the state, since the start, end and elapsed columns that follow
  // differ from run to run.
  EXPECT_THAT(text, HasSubstr(options_dir + "/ok.opt,RUN OK,Seasonal Summer 2026,US total,done,"));
  EXPECT_THAT(text, HasSubstr(options_dir + "/fail.opt,RUN FAIL,Seasonal Summer 2026,US total,"
                                            "failed,"));
  EXPECT_THAT(text, HasSubstr(",exit 3,"));
}

TEST_F(BatchWindow, ARowsMessageFileOpensInTheEditorAndItsOptionFileInTheMainWindow) {
  CVGui& w = begin();
  choose_files({option_file("ok")});
  find_action(gui.get(), "MnuBatch0")->trigger();
  select_row(0);
  // The button depends on the message file being there and not just on a row being selected; the
  // same row enables it after the run.
  EXPECT_FALSE(batch()->cmdViewMsg->isEnabled()) << "no message file yet";
  QTest::mouseClick(batch()->cmdRun, Qt::LeftButton);
  ASSERT_TRUE(wait_ended());
  select_row(0);
  ASSERT_TRUE(batch()->cmdViewMsg->isEnabled());
  QTest::mouseClick(batch()->cmdViewMsg, Qt::LeftButton);
  // Opening the editor is recorded by host as the full path, although the option file holds the
  // relative one.
  EXPECT_EQ(host.editors, (std::vector<std::string>{outputs("ok.msg")}));
  QTest::mouseClick(batch()->cmdOpen, Qt::LeftButton);
  // Opening the row's option file loads it into the main window: both the title bar and the
  // program's state must change, not the caption alone.
  EXPECT_EQ(w.windowTitle().toStdString(), "US ZTA CALVANE MODEL (ok.opt)");
  EXPECT_EQ(state.title1str, "RUN OK");
}

TEST_F(BatchWindow, RunsThroughSlurmWhenChosen) {
  CV_NEED_SLURM();
  begin();
  choose_files({option_file("ok"), option_file("fail")});
  find_action(gui.get(), "MnuBatch0")->trigger();
  // Choosing this engine is what enables the field for sbatch options.
  batch()->cboEngine->setCurrentText("slurm");
  EXPECT_TRUE(batch()->txtSbatch->isEnabled());
  QTest::mouseClick(batch()->cmdRun, Qt::LeftButton);
  // If the start is refused, the text of the first message box is added to the failure, since it
  // holds the reason.
  ASSERT_TRUE(batch()->running()) << (host.messages.empty() ? "" : host.messages[0].text);
  // Twice the usual limit, as the jobs pass through the scheduler's queue first. The states and
  // exit texts must then equal those of the local engine for the same two files.
  ASSERT_TRUE(wait_ended(60000));
  EXPECT_EQ(column(BatchTable::State), (std::vector<std::string>{"done", "failed"}));
  EXPECT_EQ(column(BatchTable::Exit), (std::vector<std::string>{"0", "exit 3"}));
}

}  // namespace
}  // namespace cv::test
