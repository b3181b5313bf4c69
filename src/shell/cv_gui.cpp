/*
 * Builds the main window's controls and menus and carries out what its menu items, keys and
 * buttons ask for. The constructor makes the controls first, then the menus, then connects the
 * dialogs, because each step uses what the one before has made. After that the window is driven by
 * signals: commands change or read the shared scenario, and the status text, caption and map are
 * drawn from it again. A model run is followed through a stored process id, which is nonzero from
 * the start of the run to its end. Secondary windows are held by pointers that become null when
 * the window is destroyed, so an open one is raised, not made twice.
 */
#include "shell/cv_gui.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "base/errors.h"
#include "base/text.h"
#include "dialogs/inputs/advanced_dialogs.h"
#include "dialogs/map/map_panel.h"
#include "dialogs/map/us_map_view.h"
#include "dialogs/scenario/options.h"
#include "dialogs/scenario/period.h"
#include "dialogs/scenario/region.h"
#include "dialogs/scenario/sources.h"
#include "platform/file_chooser.h"
#include "platform/fs.h"
#include "platform/host.h"
#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/window_placement.h"
#include "shell/about.h"
#include "shell/batch.h"
#include "shell/current.h"
#include "shell/frmdiag.h"
#include "shell/help_window.h"
#include "shell/logo.h"
#include "shell/model_run.h"
#include "shell/reports_command.h"
#include "shell/settings.h"
#include "shell/shell_paths.h"
#include "shell/status_text.h"
#include "shell/viewer.h"
#include "state/config.h"
#include "state/option_reader.h"
#include "state/scenario.h"

// The logo lives in the library's resources, which a static library must
// register itself.
static void init_shell_resources() {
  // The macro declares a function of the global namespace, so it must be expanded outside any
  // namespace; inside cv the program would not link.
  Q_INIT_RESOURCE(resources);
}

namespace cv {
namespace {

// Both texts are turned into QStrings inside add_item, so they need to live only as long as that
// call; add_group relies on this when it passes the buffer of a local string.
struct ItemSpec {
  const char* name;
  const char* caption;  // nullptr: a separator
};

// The name is set on separators as well, so every entry made here can be found by its object name.
QAction* add_item(QMenu* menu, const ItemSpec& item) {
  QAction* action =
      item.caption ? menu->addAction(QString::fromUtf8(item.caption)) : menu->addSeparator();
  action->setObjectName(QString::fromUtf8(item.name));
  return action;
}

// Names the items by group and index: "MnuScen" with four captions gives MnuScen0 to MnuScen3.
// Captions and actions share the size N, so arrays of different lengths do not compile.
template <size_t N>
void add_group(QMenu* menu, const char* group, const std::array<const char*, N>& captions,
               std::array<QAction*, N>& actions) {
  for (size_t i = 0; i < N; ++i) {
    std::string name = std::string(group) + std::to_string(i);
    actions[i] = add_item(menu, {name.c_str(), captions[i]});
  }
}

QMenu* add_menu(QMenuBar* bar, const char* name, const char* title) {
  QMenu* menu = bar->addMenu(QString::fromUtf8(title));
  menu->setObjectName(QString::fromUtf8(name));
  return menu;
}

// The position in each of these arrays is the index by which the item is connected later, so a
// caption can't be moved without its handler. The final nullptr makes MnuFiles[3] the separator
// above Exit.
const std::array<const char*, 4> file_captions = {"&Open...", "&Save", "Save &as...", nullptr};
// The index is passed on to open_scenario_dialog, where for instance 2 opens the Region dialog.
const std::array<const char*, 4> scenario_captions = {"&Options", "&Period", "&Region", "&Sources"};
const std::array<const char*, 9> advanced_captions = {"Geographic &Allocation",
                                                      "&Temporal Allocation",
                                                      "&Growth",
                                                      "&Equip. Population",
                                                      "&Phase In",
                                                      "Emission &Factors",
                                                      "&Deterioration Factors",
                                                      "A&ctivity",
                                                      "&Optional Output"};
const std::array<const char*, 2> batch_captions = {"&Select option files", "&Run Batch"};

// The list is returned without a parent; the layout it is put into hands it to the central widget,
// which then owns it. Hiding it explicitly keeps it hidden when the main window is shown.
QListWidget* hidden_list(const char* name) {
  auto* list = new QListWidget;
  list->setObjectName(QString::fromUtf8(name));
  list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  list->setVisible(false);
  return list;
}

// Shows a small window that is not open yet, or brings the open one forward.
template <class W, class... Args>
void show_small_window(QPointer<W>& window, QWidget* parent, Args&&... args) {
  // The constructor arguments count only when the window is made; for a window already open they
  // are ignored and it is just brought forward.
  if (!window) {
    window = new W(std::forward<Args>(args)..., parent);
    centre_window(window);
    window->show();
  }
  window->raise();
  window->activateWindow();
}

}  // namespace

// build_menus must come before connect_dialogs, which connects the actions it stores in MnuScen
// and mnuadvopt. The baseline is taken last, from the scenario as it was passed in, so that
// modified() has something to compare with before any file is read.
CVGui::CVGui(Scenario& state, Host& host, ReportsDb& db, FileChooser& maindlg, QWidget* parent)
    : QMainWindow(parent), s_(state), host_(host), maindlg_(maindlg), sv_{state, host, db, *this} {
  init_shell_resources();
  setObjectName("CVGui");
  setWindowTitle(QString::fromUtf8(app_title_text));
  build_controls();
  build_menus();
  connect_dialogs();
  baseline_ = edit_baseline(s_);
}

void CVGui::build_controls() {
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);

  Picture1 = new QLabel;
  Picture1->setObjectName("Picture1");
  Picture1->setPixmap(logo_pixmap());
  // The size hint follows the pixmap, so this has to come after setPixmap.
  Picture1->setFixedSize(Picture1->sizeHint());
  layout->addWidget(Picture1, 0, Qt::AlignHCenter);

  VerLbl = new QLabel;
  VerLbl->setObjectName("VerLbl");
  VerLbl->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  VerLbl->setTextFormat(Qt::PlainText);
  VerLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
  VerLbl->setFrameShape(QFrame::StyledPanel);
  VerLbl->setFrameShadow(QFrame::Sunken);
  VerLbl->setMargin(6);
  // Keeps room for three lines of text even while the label is empty: with a line spacing of 16
  // pixels the minimum is 16 * 3 + 20 = 68.
  VerLbl->setMinimumHeight(VerLbl->fontMetrics().lineSpacing() * 3 + 20);
  layout->addWidget(VerLbl);

  View_Msg = new QPushButton("&View Message File");
  View_Msg->setObjectName("View_Msg");
  // Stays disabled and hidden until show_status finds that the message file exists.
  View_Msg->setEnabled(false);
  View_Msg->setVisible(false);
  connect(View_Msg, &QPushButton::clicked, this, [this] { view_message_file(); });
  auto* button_row = new QHBoxLayout;
  button_row->addWidget(View_Msg);
  button_row->addStretch();
  layout->addLayout(button_row);

  LstRegionB = hidden_list("LstRegionB");
  LstDiag = hidden_list("LstDiag");
  CmdDiag = new QPushButton("Diag");
  CmdDiag->setObjectName("CmdDiag");
  CmdDiag->setVisible(false);
  connect(CmdDiag, &QPushButton::clicked, this, [this] { fill_diagnostics(); });
  auto* diag_row = new QHBoxLayout;
  diag_row->addWidget(LstRegionB);
  diag_row->addWidget(LstDiag);
  diag_row->addWidget(CmdDiag, 0, Qt::AlignTop);
  layout->addLayout(diag_row);

  region_map = new MapPanel(host_, central);
  // The lambda calls map_chooser each time a chooser is wanted, so a factory set after
  // construction is still used.
  region_map->view->set_chooser_factory([this](QWidget* parent) { return map_chooser(parent); });
  layout->addWidget(region_map, 1);

  setCentralWidget(central);
  // Room for the map below the status, as far as the screen leaves room for
  // the window and its frame; start-up centres it.
  QSize size(800, 680);
  // On a screen with 1366 x 728 available, the limit is 1350 x 648 and the window becomes 800 x
  // 648.
  if (QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size() - QSize(16, 80));
  resize(size);

  RunStatus = new QLabel;
  RunStatus->setObjectName("RunStatus");
  RunStatus->setTextFormat(Qt::PlainText);
  StopRun = new QPushButton("S&top");
  StopRun->setObjectName("StopRun");
  StopRun->setToolTip("End the core model run");
  StopRun->setVisible(false);
  connect(StopRun, &QPushButton::clicked, this, [this] { stop_run(); });
  statusBar()->addWidget(RunStatus, 1);
  statusBar()->addPermanentWidget(StopRun);
  statusBar()->setSizeGripEnabled(false);
  // Ticks once a second, but only between run_started and run_ended.
  run_clock_ = new QTimer(this);
  run_clock_->setInterval(1000);
  connect(run_clock_, &QTimer::timeout, this, [this] { show_run_time(); });
}

void CVGui::build_menus() {
  QMenuBar* bar = menuBar();

  QMenu* file = add_menu(bar, "MenuFile", "&File");
  add_group(file, "MnuFiles", file_captions, MnuFiles);
  MnuExit = add_item(file, {"MnuExit", "E&xit"});
  // After the File menu's own items: the option files used last.
  file->addSeparator()->setObjectName("MnuRecentSeparator");
  MenuRecent = file->addMenu("Recent &files");
  MenuRecent->setObjectName("MenuRecent");
  MenuRecent->menuAction()->setObjectName("MnuRecent");
  // Filled again at each opening, so the submenu shows the settings as they are at that moment.
  connect(MenuRecent, &QMenu::aboutToShow, this, [this] { fill_recent_menu(); });
  fill_recent_menu();
  connect(MnuFiles[0], &QAction::triggered, this, [this] { file_open(); });
  connect(MnuFiles[1], &QAction::triggered, this, [this] { file_save(); });
  connect(MnuFiles[2], &QAction::triggered, this, [this] { file_save_as(); });
  connect(MnuExit, &QAction::triggered, this, [this] { file_exit(); });

  QMenu* scenario = add_menu(bar, "MenuScenario", "&Scenario");
  add_group(scenario, "MnuScen", scenario_captions, MnuScen);

  MenuModel = add_menu(bar, "MenuModel", "&Model");
  MnuRun = add_item(MenuModel, {"MnuRun", "&Run with filename.ext"});
  MnuAcc = add_item(MenuModel, {"MnuAcc", "Re&ports"});
  connect(MenuModel, &QMenu::aboutToShow, this, [this] { update_run_caption(); });
  connect(MnuRun, &QAction::triggered, this, [this] {
    // A second start would overwrite run_pid_, the only process id that Stop knows.
    if (running()) return;
    run_model(
        sv_, [this] { Update_DefaultOption_File(); }, this);
  });
  connect(MnuAcc, &QAction::triggered, this, [this] { reports_command(s_, host_); });

  QMenu* advanced = add_menu(bar, "MenuAdvanced", "&Advanced options");
  add_group(advanced, "mnuadvopt", advanced_captions, mnuadvopt);

  QMenu* batch = add_menu(bar, "MenuBatch", "&Batch");
  add_group(batch, "MnuBatch", batch_captions, MnuBatch);
  connect(MnuBatch[0], &QAction::triggered, this, [this] { open_batch(BatchStart::add); });
  connect(MnuBatch[1], &QAction::triggered, this, [this] { open_batch(BatchStart::run); });

  QMenu* help = add_menu(bar, "MenuHelpTop", "&Help");
  MnuHelp = add_item(help, {"MnuHelp", "&Help"});
  MnuAbout = add_item(help, {"MnuAbout", "&About"});
  MnuCur = add_item(help, {"MnuCur", "&Current"});
  MnuDiag = add_item(help, {"MnuDiag", "&Diag"});
  connect(MnuHelp, &QAction::triggered, this, [this] { open_help(); });
  connect(MnuAbout, &QAction::triggered, this, [this] { open_about(); });
  connect(MnuCur, &QAction::triggered, this, [this] { open_current(); });
  connect(MnuDiag, &QAction::triggered, this, [this] { open_diag(); });

  // The keys of every desktop program.
  MnuFiles[0]->setShortcut(QKeySequence::Open);
  MnuFiles[1]->setShortcut(QKeySequence::Save);
  MnuFiles[2]->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  MnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  MnuRun->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  MnuHelp->setShortcut(QKeySequence(Qt::Key_F1));
}

// Made at the first call, which already happens in the constructor when build_menus fills the
// recent files; later calls return the same object.
Settings& CVGui::settings() {
  if (!settings_) settings_ = std::make_unique<Settings>(host_.program_dir());
  return *settings_;
}

// Does nothing when the path has no native form or no option file is named.
void CVGui::remember_option_file() {
  auto path = native_path(join_path(s_.opt_dir, s_.opt_file));
  if (!path || s_.opt_file.empty()) return;
  QString full = QString::fromStdString(*path);
  // An absolute path keeps the entry valid when the current directory changes later, as it does in
  // show_status.
  if (QFileInfo(full).isRelative()) full = QFileInfo(full).absoluteFilePath();
  settings().add_recent_file(full);
}

// Rebuilds the whole submenu from the settings. Captions count from 1 and object names from 0, so
// the first file is "&1 ..." under the name MnuRecent0.
void CVGui::fill_recent_menu() {
  MenuRecent->clear();
  const QStringList files = settings().recent_files();
  for (qsizetype i = 0; i < files.size(); ++i) {
    // "&1 name  (folder)": the name first, where the eye looks for it.
    const QFileInfo info(files[i]);
    QString name = info.fileName() + "  (" + info.absolutePath() + ")";
    // A single "&" marks the shortcut letter in a menu, so those in the file name are doubled: the
    // third file /data/r&d.opt becomes "&3 r&&d.opt  (/data)" and is shown as r&d.opt.
    QAction* item =
        MenuRecent->addAction(QString("&%1 %2").arg(i + 1).arg(name.replace("&", "&&")));
    item->setObjectName(QString("MnuRecent%1").arg(i));
    item->setData(files[i]);
    // The path is captured by value because the list it comes from ends with this function.
    connect(item, &QAction::triggered, this, [this, file = files[i]] { open_recent(file); });
  }
  if (files.isEmpty()) {
    MenuRecent->addAction("(none)")->setEnabled(false);
    return;
  }
  MenuRecent->addSeparator();
  QAction* clear = MenuRecent->addAction("&Clear list");
  clear->setObjectName("MnuRecentClear");
  connect(clear, &QAction::triggered, this, [this] {
    settings().clear_recent_files();
    fill_recent_menu();
  });
}

// Checks the file before it asks about unsaved edits, so a vanished file costs the user no
// question; its entry is dropped from the list. A directory of that name counts as missing too.
void CVGui::open_recent(const QString& native_file) {
  if (!QFileInfo(native_file).isFile()) {
    host_.message(path_text(native_file.toStdString()) + " does not exist.", MsgKind::Exclamation,
                  s_.app_title);
    settings().remove_recent_file(native_file);
    fill_recent_menu();
    return;
  }
  if (!unsaved_edits_settled()) return;
  bool read = false;
  // The current name is kept before make_current replaces it, because read_option_files needs it
  // to go back to when the new file can't be opened.
  const bool done = file_command(0, [this, native_file, &read] {
    const std::string chosen = path_text(native_file.toStdString());
    const OptionFileName previous = current_file();
    make_current({file_part(chosen), chosen_dir(chosen)});
    read = read_option_files(previous);
  });
  // Both are needed: done tells that the command ran to its end, read that the file now current
  // was really read. A file that could not be opened therefore isn't put first in the list.
  if (done && read) remember_option_file();
}

void CVGui::Fini() {
  fini(host_);
}

void CVGui::update_caption() {
  // The desktop's mark of unsaved changes: a "*" before the caption.
  std::string caption = main_caption(s_.opt_file);
  if (modified()) caption.insert(caption.begin(), '*');
  setWindowTitle(to_qt(caption));
}

// Called after the scenario or its files change; the button, text, map and current directory all
// follow from the scenario's present values.
void CVGui::show_status() {
  StatusText status = build_status_text(s_, host_);
  View_Msg->setEnabled(status.message_file_exists);
  View_Msg->setVisible(status.message_file_exists);
  VerLbl->setText(to_qt(status.text));
  // Paints at once instead of waiting for the event loop, so the new text is visible even if the
  // caller goes on working.
  VerLbl->repaint();
  show_region_map();
  // The process then resolves relative paths against the model directory; an empty or
  // unconvertible directory leaves the current one as it is.
  if (auto dir = native_path(s_.model_dir); dir && !dir->empty()) host_.set_current_dir(*dir);
}

std::unique_ptr<FileChooser> CVGui::map_chooser(QWidget* parent) const {
  if (make_chooser_) return make_chooser_(parent);
  return std::make_unique<QtFileChooser>(parent);
}

void CVGui::show_region_map() {
  region_map->show_region(s_.region_level, s_.regions);
}

// BASE.OPT gives "&Run with base.opt". A name containing "&" would be read as marking a shortcut
// letter, so the fixed wording is used for it.
void CVGui::update_run_caption() {
  std::string caption =
      contains(s_.opt_file, "&") ? "&Run with Current file" : "&Run with " + cv::lower(s_.opt_file);
  MnuRun->setText(to_qt(caption));
}

// The keys handled here are accepted after the switch; all others return early, so that the base
// class decides whether they are accepted.
void CVGui::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F11: toggle_diagnostics(); break;
    case Qt::Key_F12: edit_option_file(); break;
    case Qt::Key_Escape: break;  // Escape does nothing in the main window
    default: QMainWindow::keyPressEvent(event); return;
  }
  event->accept();
}

void CVGui::closeEvent(QCloseEvent* event) {
  // Refused first, so that Qt leaves the window open when file_exit returns because the user
  // cancelled; otherwise file_exit ends the process itself.
  event->ignore();
  file_exit();
}

// Each widget is flipped by its own state. isHidden tells whether the widget itself was hidden,
// whereas isVisible would also be false while the main window is not shown.
void CVGui::toggle_diagnostics() {
  for (QWidget* w : {static_cast<QWidget*>(LstRegionB), static_cast<QWidget*>(LstDiag),
                     static_cast<QWidget*>(CmdDiag)})
    w->setVisible(w->isHidden());
}

// Copies the lists as they are now; later changes to the scenario appear only after another click.
void CVGui::fill_diagnostics() {
  LstDiag->clear();
  for (size_t i = 0; i < s_.selected_states.size(); ++i)
    LstDiag->addItem(to_qt(s_.selected_states[i]));
  LstRegionB->clear();
  for (size_t i = 0; i < s_.regions_work.size(); ++i) {
    const RegionCls& r = s_.regions_work[i];
    LstRegionB->addItem(to_qt(r.county + r.statename));
  }
}

// The editor named by CVGUI_EDITOR, else the desktop's program for the
// file, else the built-in viewer.
void CVGui::show_file(const std::string& path_text) {
  try {
    auto path = native_path(path_text);
    // Thrown only to reach the handler below, so a path without a native form gives the same
    // message as an editor that fails. No HostError from here reaches the caller.
    if (!path) throw HostError(err::path_not_found);
    if (!host_.start_editor(*path)) open_viewer(*path);
  } catch (const HostError&) {
    host_.message("Problem starting Notepad\nMake sure notepad.exe exists and is in your path.",
                  MsgKind::Exclamation, app_title_text);
  }
}

Viewer* CVGui::open_viewer(const std::string& native) {
  // Adds a null entry for a file not seen before. The entry of a destroyed viewer stays in the map
  // with a null pointer, so both cases lead to a new viewer.
  QPointer<Viewer>& viewer = viewers_[native];
  if (!viewer) {
    viewer = new Viewer(native, this);
    viewer->show();
  } else {
    viewer->reload();
  }
  viewer->raise();
  viewer->activateWindow();
  return viewer;
}

// Uses find so that asking adds no entry; the result is also nullptr when an entry exists but its
// viewer is gone.
Viewer* CVGui::viewer(const std::string& native) const {
  auto it = viewers_.find(native);
  return it == viewers_.end() ? nullptr : it->second.data();
}

void CVGui::view_message_file() {
  show_file(join_path(s_.msg_file_dir, s_.msg_file_name));
}

// The option file of that name in the model directory, also when the
// current option file lies elsewhere. The path goes to the editor as it is:
// a final dot for a name without extension would name another file here.
void CVGui::edit_option_file() {
  show_file(join_path(s_.model_dir, s_.opt_file));
}

namespace {
// The steady clock does not jump when the system time is set, but its values have meaning only as
// differences.
double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void CVGui::run_started(long long pid) {
  run_pid_ = pid;
  run_stopped_ = false;
  // Must be read before the item is disabled, since run_ended puts this state back; an item that
  // was disabled before the run stays so after it.
  run_item_was_enabled_ = MnuRun->isEnabled();
  MnuRun->setEnabled(false);
  run_started_at_ = now_seconds();
  StopRun->setEnabled(true);
  StopRun->setVisible(true);
  // Shows the line now; the clock's first tick comes only after a second.
  show_run_time();
  run_clock_->start();
}

// Works from the start time rather than counting ticks, so late or lost ticks don't make the time
// wrong.
void CVGui::show_run_time() {
  RunStatus->setText(to_qt(running_line(s_.opt_file, now_seconds() - run_started_at_)));
}

// The clock stops first, so that no further tick replaces the closing line. run_stopped_ is left
// as it is and keeps its answer until the next run starts.
void CVGui::run_ended(const RunFacts& facts) {
  run_clock_->stop();
  run_pid_ = 0;
  StopRun->setVisible(false);
  MnuRun->setEnabled(run_item_was_enabled_);
  RunStatus->setText(to_qt(ended_line(facts)));
}

void CVGui::stop_run() {
  if (!running()) return;
  // Events go on while the question is open, so run_pid_ may become 0 or belong to a newer run.
  // With 4120 kept here and 0 found afterwards, nothing is stopped.
  const long long pid = run_pid_;
  if (!host_.ask_yes_no("Stop the core model run on " + cv::lower(s_.opt_file) +
                            "?\n\nIts message and output files will be incomplete.",
                        s_.app_title))
    return;
  // The model may have ended while the question was open.
  if (run_pid_ != pid) return;
  // Set before the program is told to stop, so that whoever asks run_stopped() when the run ends
  // gets true.
  run_stopped_ = true;
  // Prevents a second request for the same run; run_started enables the button again.
  StopRun->setEnabled(false);
  RunStatus->setText("Stopping the core model...");
  host_.stop_program(pid);
}

// Like show_small_window, but without centring the new window.
void CVGui::open_help() {
  if (!help_window) {
    help_window = new HelpWindow(this);
    help_window->show();
  }
  help_window->raise();
  help_window->activateWindow();
}

void CVGui::open_about() {
  show_small_window(about_window, this, host_);
}

void CVGui::open_current() {
  show_small_window(current_window, this, s_);
  // Sends the double-clicked file through show_file, so it opens in the same way as the message
  // file.
  current_window->open_file = [this](const std::string& path_text) { show_file(path_text); };
}

void CVGui::open_diag() {
  show_small_window(diag_window, this, s_);
}

void CVGui::open_batch(BatchStart start) {
  MakeChooser make = make_chooser_;
  // A file opened from the Batch window goes through open_recent, so unsaved edits in the main
  // window are asked about first.
  show_small_window(batch_window, this, sv_, settings(), make, [this](const std::string& native) {
    open_recent(QString::fromStdString(native));
  });
  if (!batch_window) return;
  // Set before the list is filled or run, so the window can already show files during those calls.
  batch_window->show_file = [this](const std::string& path_text) { show_file(path_text); };
  // A batch in progress is only brought forward: no files are added and no second run begins. With
  // BatchStart::none the window is just opened.
  if (batch_window->running()) return;
  if (start == BatchStart::add) batch_window->add_files();
  if (start == BatchStart::run) batch_window->run(false);
}

}  // namespace cv
