/*
 * Keeps a list of option files in a table, runs them through a batch engine and shows how each run
 * stands. runs_ is handed to both the table and the runner, so the user's commands that change the
 * list refuse while a batch is running. During a batch, socket notifiers call advance() to take in
 * the engine's changes at once, while a timer calls poll(), which also refreshes the view;
 * batch_ended() takes both down. Changes to the list and the options are stored as settings unless
 * loading_ holds that back.
 */
#include "shell/batch.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>
#include <filesystem>
#include <set>
#include <utility>

#include "base/errors.h"
#include "base/text.h"
#include "batch/batch_files.h"
#include "platform/busy_pointer.h"
#include "platform/file_chooser.h"
#include "platform/fs.h"
#include "platform/host.h"
#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_text.h"
#include "platform/reports_db.h"
#include "shell/batch_table.h"
#include "shell/settings.h"
#include "state/scenario.h"
#include "state/services.h"

namespace cv {
namespace {

namespace fsys = std::filesystem;
using batch::RunState;

const char* const option_filter = "Option files (*.opt)|*.opt|All files (*.*)|*.*";
const char* const list_filter =
    "Batch lists (*.list)|*.list|Text files (*.txt)|*.txt|All files (*.*)|*.*";
// The order counts: export_results() takes the second filter, FilterIndex 2, to mean JSON.
const char* const results_filter = "CSV files (*.csv)|*.csv|JSON files (*.json)|*.json";
// How often the engine is asked what changed while a batch runs.
constexpr int poll_ms = 50;
// How many rows a column's width is measured on.
constexpr int column_sample_rows = 300;
// At most this many reasons are listed when a batch cannot start.
constexpr size_t problems_shown = 20;

QPushButton* button(const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption));
  b->setObjectName(name);
  // Qt lets Enter press an auto-default button of a dialog; with this off, an Enter typed in a
  // field cannot start or change a batch.
  b->setAutoDefault(false);
  return b;
}

std::string duration_text(double seconds) {
  return clock_text(std::llround(seconds));
}

// Makes different spellings of one file compare equal, by resolving links and dots.
// weakly_canonical also accepts a path whose last parts do not exist; on an error the name is used
// as it stands.
std::string resolved(const std::string& native) {
  std::error_code ec;
  auto p = fsys::weakly_canonical(native, ec);
  return ec ? native : p.string();
}

// A path text without a native form is passed on unchanged.
std::string native_of(const std::string& path_text) {
  return native_path(path_text).value_or(path_text);
}

}  // namespace

Batch::Batch(Services& sv, Settings& settings, MakeChooser make_chooser, OpenInMain open_in_main,
             QWidget* parent)
    : SmallWindow(parent),
      s_(sv.state),
      host_(sv.host),
      db_(sv.db),
      settings_(settings),
      make_chooser_(std::move(make_chooser)),
      open_in_main_(std::move(open_in_main)) {
  setObjectName("Batch");
  setWindowTitle("Batch");
  build();
  poll_timer_.setInterval(poll_ms);
  connect(&poll_timer_, &QTimer::timeout, this, [this] { poll(); });
  // Has to follow build(), whose widgets and table it fills. Their signals are connected by then,
  // which is why it sets loading_ while it works.
  load_settings();
  update_controls();
  update_progress();
  // Wide enough for every column on a large screen, never wider or taller
  // than most of a small one.
  QSize size(1200, 560);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // A 1280 by 800 screen allows 1152 by 640, so 1200 by 560 becomes 1152 by 560. The minimum
    // size hint still wins where it is larger.
    size = size.boundedTo(QSize(area.width() * 9 / 10, area.height() * 8 / 10));
  }
  resize(size.expandedTo(minimumSizeHint()));
}

// The notifiers are children of the window and are deleted after its members, the runner among
// them, so they are switched off while the runner still exists.
Batch::~Batch() {
  unwatch_runs();
}

void Batch::build() {
  auto* layout = new QVBoxLayout(this);

  auto* list_row = new QHBoxLayout;
  cmdAdd = button("cmdAdd", "&Add...");
  cmdRemove = button("cmdRemove", "&Remove");
  cmdUp = button("cmdUp", "Move &up");
  cmdDown = button("cmdDown", "Move do&wn");
  cmdLoadList = button("cmdLoadList", "&Load list...");
  cmdSaveList = button("cmdSaveList", "&Save list...");
  for (QPushButton* b : {cmdAdd, cmdRemove, cmdUp, cmdDown}) list_row->addWidget(b);
  list_row->addStretch();
  list_row->addWidget(cmdLoadList);
  list_row->addWidget(cmdSaveList);
  layout->addLayout(list_row);

  // The model is given runs_ once, here. After a change to runs_ it must be told by reset() or
  // rows_changed(), or the view goes on showing the old rows.
  table_ = new BatchTable(runs_, this);
  grdBatch = new QTableView;
  grdBatch->setObjectName("grdBatch");
  grdBatch->setModel(table_);
  grdBatch->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdBatch->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grdBatch->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdBatch->setWordWrap(false);
  grdBatch->verticalHeader()->setDefaultSectionSize(grdBatch->fontMetrics().height() + 6);
  // Starting widths for an empty list; once it has rows each column is
  // fitted to what it shows (fit_columns), and the last one takes the room
  // that is left.
  const int widths[BatchTable::ColumnCount] = {140, 150, 150, 90, 205, 205, 75, 65, 70};
  for (int c = 0; c < BatchTable::ColumnCount; ++c) grdBatch->setColumnWidth(c, widths[c]);
  // How each run stands comes next to its file, where it is seen without
  // scrolling sideways; the files it names follow, the last taking the room
  // that is left.
  QHeaderView* header = grdBatch->horizontalHeader();
  // Each move shifts visual places, so they are asked for anew every time. State lands right after
  // File, and the other two follow at their distance from State in the enum. Only the order on
  // view changes: the model's column numbers, used everywhere else, stay.
  for (int c : {BatchTable::State, BatchTable::Elapsed, BatchTable::Exit})
    header->moveSection(header->visualIndex(c),
                        header->visualIndex(BatchTable::File) + 1 + (c - BatchTable::State));
  header->setStretchLastSection(true);
  // Measuring thousands of rows would keep the user waiting: the rows on
  // view and a few hundred more are enough to size a column.
  grdBatch->horizontalHeader()->setResizeContentsPrecision(column_sample_rows);
  layout->addWidget(grdBatch, 1);

  layout->addWidget(build_options());

  auto* progress_row = new QHBoxLayout;
  prgBatch = new QProgressBar;
  prgBatch->setObjectName("prgBatch");
  prgBatch->setFormat("%v / %m");
  lblProgress = new QLabel;
  lblProgress->setObjectName("lblProgress");
  progress_row->addWidget(prgBatch, 1);
  progress_row->addWidget(lblProgress, 2);
  layout->addLayout(progress_row);

  auto* run_row = new QHBoxLayout;
  cmdRun = button("cmdRun", "Ru&n");
  cmdRunOutOfDate = button("cmdRunOutOfDate", "Run &only out of date");
  cmdStop = button("cmdStop", "S&top");
  cmdViewMsg = button("cmdViewMsg", "&View message file");
  cmdOpen = button("cmdOpen", "Open in &main window");
  cmdExport = button("cmdExport", "E&xport results...");
  for (QPushButton* b : {cmdRun, cmdRunOutOfDate, cmdStop}) run_row->addWidget(b);
  run_row->addStretch();
  for (QPushButton* b : {cmdViewMsg, cmdOpen, cmdExport}) run_row->addWidget(b);
  layout->addLayout(run_row);

  connect(cmdAdd, &QPushButton::clicked, this, [this] { add_files(); });
  connect(cmdRemove, &QPushButton::clicked, this, [this] { remove_selected(); });
  connect(cmdUp, &QPushButton::clicked, this, [this] { move_selected(-1); });
  connect(cmdDown, &QPushButton::clicked, this, [this] { move_selected(1); });
  connect(cmdLoadList, &QPushButton::clicked, this, [this] { load_list(); });
  connect(cmdSaveList, &QPushButton::clicked, this, [this] { save_list(); });
  connect(cmdRun, &QPushButton::clicked, this, [this] { run(false); });
  connect(cmdRunOutOfDate, &QPushButton::clicked, this, [this] { run(true); });
  connect(cmdStop, &QPushButton::clicked, this, [this] { stop(); });
  connect(cmdViewMsg, &QPushButton::clicked, this, [this] { view_message_file(); });
  connect(cmdOpen, &QPushButton::clicked, this, [this] { open_in_main_window(); });
  connect(cmdExport, &QPushButton::clicked, this, [this] { export_results(); });
  // setModel() gives the view a new selection model, so this connection has to be made after it.
  connect(grdBatch->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { update_controls(); });
  connect(grdBatch, &QTableView::doubleClicked, this, [this] { view_message_file(); });
}

QWidget* Batch::build_options() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);

  cboEngine = new QComboBox;
  cboEngine->setObjectName("cboEngine");
  for (const auto& name : batch::engine_names()) cboEngine->addItem(QString::fromStdString(name));
  spnWidth = new QSpinBox;
  spnWidth->setObjectName("spnWidth");
  spnWidth->setRange(1, 10000);
  // The processor's thread count is the starting value; load_settings() replaces it when a width
  // was saved.
  spnWidth->setValue(std::max(1, QThread::idealThreadCount()));
  spnWidth->setToolTip(
      "How many runs may be under way at once. A model that writes scratch "
      "files of fixed names in the model directory needs 1.");
  spnTimeLimit = new QDoubleSpinBox;
  spnTimeLimit->setObjectName("spnTimeLimit");
  spnTimeLimit->setRange(0, 7 * 24 * 3600);
  spnTimeLimit->setDecimals(0);
  // Qt shows this text in place of the minimum, so a limit of 0 reads "none". The upper end,
  // 604800 seconds, is seven days.
  spnTimeLimit->setSpecialValueText("none");
  spnTimeLimit->setToolTip("A run that takes longer is ended.");
  txtSbatch = new QLineEdit;
  txtSbatch->setObjectName("txtSbatch");
  txtSbatch->setPlaceholderText("--partition=... --account=...");
  txtSbatch->setToolTip(
      "Options passed to sbatch as they are written here (partition, time, "
      "account); blanks separate them, quotes group them.");

  auto add = [&](const char* caption, QWidget* field, int stretch) {
    auto* label = new QLabel(QString::fromUtf8(caption));
    // With a buddy set, the letter after & in the caption moves the focus to the field.
    label->setBuddy(field);
    row->addWidget(label);
    row->addWidget(field, stretch);
  };
  add("&Engine:", cboEngine, 0);
  add("At on&ce:", spnWidth, 0);
  add("Time l&imit (s):", spnTimeLimit, 0);
  add("s&batch options:", txtSbatch, 1);

  // The controls are brought up to date too, because the sbatch options are open only while the
  // engine is "slurm".
  connect(cboEngine, &QComboBox::currentTextChanged, this, [this] {
    update_controls();
    store_settings();
  });
  connect(spnWidth, &QSpinBox::valueChanged, this, [this] { store_settings(); });
  connect(spnTimeLimit, &QDoubleSpinBox::valueChanged, this, [this] { store_settings(); });
  // Stored when Enter is pressed or the focus leaves, not at each keystroke; closeEvent() stores
  // once more for text still being edited.
  connect(txtSbatch, &QLineEdit::editingFinished, this, [this] { store_settings(); });
  return box;
}

// ------------------------------------------------------------ the list

std::vector<std::string> Batch::files() const {
  std::vector<std::string> f;
  for (const auto& r : runs_) f.push_back(r.option_file);
  return f;
}

void Batch::set_files(const std::vector<std::string>& files) {
  if (running()) return;
  runs_.clear();
  // The runner belongs to the runs just cleared. Without it update_progress() describes the new
  // list instead of the ended batch.
  runner_.reset();
  add_native_files(files);
}

// Taken from the state at each call, so run() reads the files against the model directory and data
// directory as they are then.
batch::ModelSetup Batch::model() const {
  return {s_.model_dir, s_.model_exe, s_.data_dir, s_.case_insensitive_fs};
}

// Appends the files in the order given and refreshes the view. It does not check whether a batch
// is running: add_files(), set_files() and run() do that first. A file that cannot be run still
// gets its row, with readable false, and is counted by update_progress().
void Batch::add_native_files(const std::vector<std::string>& files) {
  {
    BusyPointer busy(host_);
    // Seeded with the files already listed and extended as the new ones come, so it catches
    // repeats within files as well.
    std::set<std::string> listed;
    for (const auto& r : runs_) listed.insert(resolved(r.option_file));
    const batch::ModelSetup m = model();
    for (const auto& f : files) {
      // A file already in the list is not added again.
      if (!listed.insert(resolved(f)).second) continue;
      runs_.push_back(batch::read_run(f, m, db_));
    }
  }
  table_->reset();
  list_changed();
}

// Each column as wide as its header and its rows' texts, so none is cut;
// the table scrolls sideways when they are wider than the window. While a
// batch runs a column only grows, so the rows do not shift under the eye.
void Batch::fit_columns(bool grow_only) {
  if (runs_.empty()) return;
  QHeaderView* header = grdBatch->horizontalHeader();
  for (int c = 0; c < BatchTable::ColumnCount; ++c) {
    // The place on view decides, not the model's column number, since build() moved some sections;
    // the stretched column is the last one on view.
    if (header->visualIndex(c) == BatchTable::ColumnCount - 1) continue;  // takes the rest
    // QTableView makes sizeHintForColumn() protected, while its base class has it public, hence
    // the cast.
    const int wanted = std::max(header->sectionSizeHint(c),
                                static_cast<QAbstractItemView*>(grdBatch)->sizeHintForColumn(c));
    if (!grow_only || wanted > grdBatch->columnWidth(c)) grdBatch->setColumnWidth(c, wanted);
  }
}

// Follows a change of the list's files or order. The table must have been reset before, as
// fit_columns() measures the rows through it.
void Batch::list_changed() {
  fit_columns(false);
  if (!loading_) store_settings();
  update_controls();
  update_progress();
}

std::unique_ptr<FileChooser> Batch::chooser() {
  std::unique_ptr<FileChooser> c =
      make_chooser_ ? make_chooser_(this) : std::make_unique<QtFileChooser>(this);
  // Makes a cancelled dialog throw HostError, which add_files() and show_chooser() catch as the
  // sign of a cancel.
  c->CancelError = true;
  // Starts in the folder used last, which is kept across sessions in the settings, or in the
  // option folder when there is none yet.
  c->InitDir = last_dir_.empty() ? s_.opt_dir : last_dir_;
  c->FilterIndex = 1;
  c->Flags = 0;
  return c;
}

void Batch::add_files() {
  if (running()) return;
  auto dlg = chooser();
  dlg->DialogTitle = "Add option files";
  dlg->Filter = option_filter;
  dlg->Flags = chooser_flags::allow_multi_select;
  try {
    dlg->ShowOpen();
  } catch (const HostError&) {
    return;  // cancelled
  }
  // The chooser returns path texts while runs_ holds native paths, so each name is converted on
  // the way.
  std::vector<std::string> natives;
  for (const auto& f : dlg->FileNames) natives.push_back(native_of(f));
  if (!dlg->FileNames.empty()) last_dir_ = dir_part(dlg->FileNames.front());
  add_native_files(natives);
}

std::vector<size_t> Batch::selected_rows() const {
  std::vector<size_t> rows;
  for (const QModelIndex& i : grdBatch->selectionModel()->selectedRows())
    rows.push_back(static_cast<size_t>(i.row()));
  // The selection gives rows in no useful order; removing, moving and the button states rely on
  // them being ascending.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void Batch::remove_selected() {
  if (running()) return;
  std::vector<size_t> rows = selected_rows();
  // From the last row up, so the numbers still to come stay right: with rows 1 and 3, erasing 1
  // first would turn 3 into 2.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    runs_.erase(runs_.begin() + static_cast<long>(*it));
  runner_.reset();
  table_->reset();
  list_changed();
}

void Batch::move_selected(int by) {
  if (running()) return;
  std::vector<size_t> rows = selected_rows();
  if (rows.empty()) return;
  // A selection that touches the edge it is moving to stays put as a whole, so the rows in it
  // never change places with each other.
  if (by < 0 && rows.front() == 0) return;
  if (by > 0 && rows.back() + 1 >= runs_.size()) return;
  // The row nearest the goal is swapped first. Moving rows 1 and 2 of A B C D up gives B A C D,
  // then B C A D; the other way round would give C A B D and tear the pair apart.
  if (by < 0)
    for (size_t r : rows) std::swap(runs_[r], runs_[r - 1]);
  else
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) std::swap(runs_[*it], runs_[*it + 1]);
  table_->reset();
  // Resetting the model clears the selection, so the same runs are selected at their new places
  // and can be moved on with another click.
  QItemSelection selection;
  for (size_t r : rows) {
    const int moved = static_cast<int>(r) + by;
    selection.select(table_->index(moved, 0), table_->index(moved, BatchTable::ColumnCount - 1));
  }
  grdBatch->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  list_changed();
}

// ------------------------------------------------------------- running

batch::RunnerOptions Batch::runner_options(bool only_out_of_date) const {
  batch::RunnerOptions o;
  o.only_out_of_date = only_out_of_date;
  o.engine.width = spnWidth->value();
  o.engine.time_limit = spnTimeLimit->value();
  // Splits at blanks and keeps quoted parts together: --account="a b" -p x gives three arguments,
  // --account=a b, -p and x.
  for (const QString& a : QProcess::splitCommand(txtSbatch->text()))
    o.engine.scheduler_args.push_back(a.toStdString());
  return o;
}

// Reads the files again, looks for problems and starts the engine. True means that the batch was
// started, even if it has already ended on return; false leaves nothing running that was not
// running before.
bool Batch::run(bool only_out_of_date) {
  if (running()) return false;
  if (runs_.empty()) {
    host_.message("The batch has no option files yet: add them first.", MsgKind::Exclamation,
                  s_.app_title);
    return false;
  }
  // Every file is read again: it may have changed since it was added.
  std::vector<std::string> list = files();
  runs_.clear();
  runner_.reset();
  // The list is only being rebuilt from its own names, so list_changed() need not store it.
  loading_ = true;
  add_native_files(list);
  loading_ = false;
  std::vector<std::string> problems = batch::batch_problems(runs_);
  if (!problems.empty()) {
    std::string text = "The batch cannot start:\n";
    // Keeps the message box to a readable height: 25 problems show as 20 lines and "... and 5
    // more".
    for (size_t i = 0; i < problems.size() && i < problems_shown; ++i) text += "\n" + problems[i];
    if (problems.size() > problems_shown)
      text += "\n... and " + std::to_string(problems.size() - problems_shown) + " more";
    host_.message(text, MsgKind::Exclamation, s_.app_title);
    return false;
  }
  // Both making the engine and starting it may throw. The runner is dropped then, so that no later
  // call takes it for a batch under way.
  try {
    runner_ = std::make_unique<batch::Runner>(
        runs_, batch::make_engine(cboEngine->currentText().toStdString()), model());
    runner_->start(runner_options(only_out_of_date));
  } catch (const batch::EngineError& e) {
    runner_.reset();
    host_.message(std::string("The batch cannot start: ") + utf8_to_cp1252(e.what()),
                  MsgKind::Exclamation, s_.app_title);
    return false;
  }
  table_->set_batch_running(true);
  table_->reset();
  polls_ = 0;
  changed_rows_.clear();
  // The timer and the notifiers start only after start() has succeeded, so the failure path above
  // has neither to undo.
  poll_timer_.start();
  watch_runs();
  update_controls();
  update_progress();
  // advance() and poll() return at once for a finished runner, so a batch that ended during
  // start() has to be closed down here; no later tick would do it.
  if (runner_->finished()) batch_ended();
  return true;
}

// The engine's changes are taken in as soon as a run ends, so that the next
// run starts then, not at the next tick of the timer; the table and the
// progress are brought up to date at the ticks, and when the batch ends.
void Batch::advance() {
  if (!runner_ || runner_->finished()) return;
  // A wait of zero takes in only what has happened already and does not hold up the window. The
  // rows gather in changed_rows_ until show_changes() passes them on.
  for (size_t row : runner_->poll(std::chrono::milliseconds(0))) changed_rows_.push_back(row);
  // The end is shown now, since the next tick would find the runner finished and return. Otherwise
  // the descriptors were used up by this poll and new notifiers are needed.
  if (runner_->finished())
    show_changes();
  else
    watch_runs();
}

void Batch::poll() {
  if (!runner_ || runner_->finished()) return;
  advance();
  // When advance() has just seen the end, it has called show_changes() itself; the second check
  // keeps batch_ended() from running twice.
  if (!runner_->finished()) show_changes();
}

void Batch::show_changes() {
  // Takes the gathered rows and leaves the list empty for the next round. A row that changed twice
  // since the last refresh may be in it twice.
  table_->rows_changed(std::exchange(changed_rows_, {}));
  // 1000 / 50 is 20, so about once a second, as ticks go, the running rows are refreshed and the
  // columns widened where needed. run() sets the count back to 0.
  if (++polls_ % (1000 / poll_ms) == 0) {
    table_->running_changed();
    fit_columns(true);
  }
  if (runner_->finished())
    batch_ended();
  else
    update_progress();
}

// A notifier on each descriptor the engine waits on, made anew after every
// poll: a descriptor is valid only until then, and its number may be given
// to the next run's. A notifier is switched off before it is let go, so it
// never fires for a descriptor it no longer stands for.
void Batch::watch_runs() {
  unwatch_runs();
  // Leaves no notifiers when there is nothing to wait for; the old ones are already gone by then.
  if (!runner_ || runner_->finished()) return;
  for (int fd : runner_->wait_fds()) {
    auto* n = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
    connect(n, &QSocketNotifier::activated, this, [this] { advance(); });
    notifiers_.push_back(n);
  }
}

void Batch::unwatch_runs() {
  for (QSocketNotifier* n : notifiers_) {
    n->setEnabled(false);
    n->deleteLater();  // it may be the one whose signal is being handled
  }
  notifiers_.clear();
}

// Reached from show_changes(), or from run() when the batch ended while starting. runner_ is kept,
// because update_progress() still takes the final counts and the elapsed time from it.
void Batch::batch_ended() {
  unwatch_runs();
  poll_timer_.stop();
  table_->set_batch_running(false);
  table_->reset();
  fit_columns(true);
  update_controls();
  update_progress();
}

void Batch::stop() {
  // The second test keeps a batch that is already stopping from being asked about again.
  if (!running() || runner_->stopping()) return;
  if (!host_.ask_yes_no("Stop the batch?\nRuns under way are ended; runs not started yet will "
                        "not start.",
                        s_.app_title))
    return;
  // The runner still has to be polled until it is finished, so the timer and the notifiers stay on
  // and the end arrives through show_changes() as usual.
  runner_->stop();
  update_controls();
}

// Closing during a batch needs the user's consent; a refusal ignores the event and leaves the
// window and the batch as they were. Without a batch the window closes unasked.
void Batch::closeEvent(QCloseEvent* event) {
  if (running()) {
    if (!host_.ask_yes_no("The batch is still running. Stop it and close the Batch window?",
                          s_.app_title)) {
      event->ignore();
      return;
    }
    BusyPointer busy(host_);
    // The notifiers go before the runner, whose descriptors they watch.
    unwatch_runs();
    runner_.reset();  // ends every run
  }
  poll_timer_.stop();
  // Also catches sbatch options typed but not yet stored by editingFinished.
  store_settings();
  event->accept();
}

// ----------------------------------------------------- the row's files

void Batch::view_message_file() {
  std::vector<size_t> rows = selected_rows();
  // A double click on the table comes here too, past the button's enabled state, so its conditions
  // are tested again.
  if (rows.size() != 1) return;
  const batch::Run& r = runs_[rows[0]];
  // With an error code exists() reports a failed lookup as false instead of throwing.
  std::error_code ec;
  if (r.message_file.empty() || !fsys::exists(r.message_file, ec)) return;
  if (show_file) show_file(path_text(r.message_file));
}

void Batch::open_in_main_window() {
  std::vector<size_t> rows = selected_rows();
  if (rows.size() != 1 || !open_in_main_) return;
  // Passed as the native path held in runs_, unlike show_file above, which gets a path text.
  open_in_main_(runs_[rows[0]].option_file);
}

bool Batch::show_chooser(FileChooser& dlg, bool save) {
  try {
    if (save)
      dlg.ShowSave();
    else
      dlg.ShowOpen();
  } catch (const HostError&) {
    return false;  // cancelled
  }
  // Remembered only after a choice, so a cancelled dialog leaves the next one starting where this
  // one did.
  last_dir_ = dir_part(dlg.FileName);
  return true;
}

// Turns a BatchFileError of the job into a message; other exceptions pass through. The rest of the
// job after the throw is skipped.
void Batch::with_failure_shown(const std::function<void()>& job) {
  try {
    job();
  } catch (const batch::BatchFileError& e) {
    host_.message(utf8_to_cp1252(e.what()), MsgKind::Exclamation, s_.app_title);
  }
}

// Allowed while a batch runs, since it only reads the names in runs_.
void Batch::save_list() {
  auto dlg = chooser();
  dlg->DialogTitle = "Save batch list";
  dlg->Filter = list_filter;
  dlg->Flags = chooser_flags::overwrite_prompt;
  dlg->FileName = "batch.list";
  if (!show_chooser(*dlg, true)) return;
  with_failure_shown([&] { batch::write_list(native_of(dlg->FileName), files()); });
}

void Batch::load_list() {
  if (running()) return;
  auto dlg = chooser();
  dlg->DialogTitle = "Load batch list";
  dlg->Filter = list_filter;
  if (!show_chooser(*dlg, false)) return;
  // read_list() is evaluated before set_files() is entered, so a list that cannot be read leaves
  // the present one in place.
  with_failure_shown([&] { set_files(batch::read_list(native_of(dlg->FileName))); });
}

// Needs no finished batch: the runs are written as they stand at that moment.
void Batch::export_results() {
  auto dlg = chooser();
  dlg->DialogTitle = "Export batch results";
  dlg->Filter = results_filter;
  dlg->Flags = chooser_flags::overwrite_prompt;
  dlg->FileName = "results.csv";
  if (!show_chooser(*dlg, true)) return;
  std::string file = native_of(dlg->FileName);
  // The JSON filter gives JSON also when the name was typed without it.
  if (dlg->FilterIndex == 2 && fsys::path(file).extension().empty()) file += ".json";
  // The name is all that can tell write_results() which format is wanted. Under the JSON filter
  // "out" becomes "out.json", while "out.csv" keeps its extension.
  with_failure_shown([&] { batch::write_results(file, runs_); });
}

// ------------------------------------------------- controls and progress

void Batch::update_controls() {
  // Nothing here follows the state by itself: a change of the list, the selection, the engine or
  // the batch has to be followed by a call of this method.
  const bool busy = running();
  const bool any = !runs_.empty();
  for (QWidget* w :
       std::initializer_list<QWidget*>{cmdAdd, cmdLoadList, cboEngine, spnWidth, spnTimeLimit})
    w->setEnabled(!busy);
  std::vector<size_t> rows = selected_rows();
  cmdRemove->setEnabled(!busy && !rows.empty());
  // The rows are sorted, so front() and back() are the outermost ones; these are the same limits
  // at which move_selected() refuses.
  cmdUp->setEnabled(!busy && !rows.empty() && rows.front() > 0);
  cmdDown->setEnabled(!busy && !rows.empty() && rows.back() + 1 < runs_.size());
  cmdSaveList->setEnabled(any);
  cmdRun->setEnabled(!busy && any);
  cmdRunOutOfDate->setEnabled(!busy && any);
  // busy is tested first because runner_ may be null when no batch is running.
  cmdStop->setEnabled(busy && !runner_->stopping());
  txtSbatch->setEnabled(!busy && cboEngine->currentText() == "slurm");
  cmdExport->setEnabled(any);
  bool one = rows.size() == 1;
  std::error_code ec;
  // The file is looked for at this moment only; batch_ended() calls again, so a message file
  // written during the batch is noticed then. The test for one row comes first and guards the
  // index.
  cmdViewMsg->setEnabled(one && !runs_[rows[0]].message_file.empty() &&
                         fsys::exists(runs_[rows[0]].message_file, ec));
  cmdOpen->setEnabled(one && runs_[rows[0]].readable && bool(open_in_main_));
}

void Batch::update_progress() {
  // Without a runner the bar stays at zero and the text describes the list; with one, running or
  // finished, both come from its counts.
  if (!runner_) {
    // At least 1, because a QProgressBar whose range is 0 to 0 shows a moving busy bar instead of
    // an empty one.
    prgBatch->setRange(0, std::max<int>(1, static_cast<int>(runs_.size())));
    prgBatch->setValue(0);
    // An empty list would otherwise read "0 / 1", from the range's lower bound of 1.
    prgBatch->setFormat(runs_.empty() ? QString() : QString("%v / %m"));
    size_t unreadable = 0;
    // Adds 1 for each run that is not readable: three files, one of them unreadable, read "3
    // option files, 1 cannot be run".
    for (const auto& r : runs_) unreadable += !r.readable;
    std::string text = runs_.empty()       ? std::string("no option files yet")
                       : runs_.size() == 1 ? std::string("1 option file")
                                           : std::to_string(runs_.size()) + " option files";
    if (unreadable) text += ", " + std::to_string(unreadable) + " cannot be run";
    lblProgress->setText(QString::fromStdString(text));
    return;
  }
  batch::Progress p = runner_->progress();
  prgBatch->setFormat("%v / %m");
  prgBatch->setRange(0, std::max<int>(1, static_cast<int>(p.total)));
  prgBatch->setValue(static_cast<int>(p.ended()));
  std::string text;
  if (runner_->finished())
    text = std::to_string(p.total) + " runs ended in " + duration_text(p.elapsed) + ":";
  else
    text = std::to_string(p.running) + " running, " + std::to_string(p.queued) + " queued;";
  // The done count is shown even at zero, the others only when there are any: 8 done and 2 failed
  // read "8 done, 2 failed".
  text += " " + std::to_string(p.done) + " done";
  if (p.skipped) text += ", " + std::to_string(p.skipped) + " up to date";
  if (p.failed) text += ", " + std::to_string(p.failed) + " failed";
  if (p.stopped) text += ", " + std::to_string(p.stopped) + " stopped";
  if (!runner_->finished()) {
    text += "   " + duration_text(p.elapsed) + " elapsed";
    // While stopping, that word takes the place of the time left; with no estimate from the runner
    // neither appears.
    if (runner_->stopping())
      text += ", stopping";
    else if (p.time_left)
      text += ", about " + duration_text(*p.time_left) + " left";
  }
  lblProgress->setText(QString::fromStdString(text));
}

// ------------------------------------------------------------ settings

void Batch::load_settings() {
  const BatchSettings saved = settings_.batch();
  // Setting the fields fires their changed signals, each of which would store the settings with
  // the later fields and the file list still missing.
  loading_ = true;
  // findText() gives -1 for an engine that is not offered, which max() turns into the first entry.
  cboEngine->setCurrentIndex(std::max(0, cboEngine->findText(saved.engine)));
  if (saved.width) spnWidth->setValue(*saved.width);
  spnTimeLimit->setValue(saved.time_limit);
  txtSbatch->setText(saved.sbatch_options);
  last_dir_ = from_qt(saved.last_dir);
  std::vector<std::string> files;
  for (const QString& f : saved.files) files.push_back(f.toStdString());
  // The saved files are read afresh, so their rows show what the files hold now. This happens
  // before loading_ is cleared, or the list would be stored straight back.
  if (!files.empty()) add_native_files(files);
  loading_ = false;
}

void Batch::store_settings() const {
  // The whole group is written at once from the widgets and runs_, so a call before everything is
  // loaded would overwrite saved values with defaults.
  if (loading_) return;
  BatchSettings b;
  b.engine = cboEngine->currentText();
  b.width = spnWidth->value();
  b.time_limit = spnTimeLimit->value();
  b.sbatch_options = txtSbatch->text();
  b.last_dir = to_qt(last_dir_);
  for (const auto& r : runs_) b.files << QString::fromStdString(r.option_file);
  settings_.set_batch(b);
}

}  // namespace cv
