#include "dialogs/scenario/sources.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

#include "platform/busy_pointer.h"
#include "platform/host.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/window_placement.h"
#include "platform/reports_db.h"
#include "state/lookup_queries.h"
#include "state/reports_connection.h"

namespace cv {

namespace {

// The segment buttons and their segment codes (nullptr: the code stays).
const char* const segment_captions[14] = {"All Segments",    "Recreational",
                                          "Construction",    "Industrial",
                                          "Lawn && Garden",  "Agricultural",
                                          "Commercial",      "Logging",
                                          "Airport Service", "Underground Mining",
                                          "Oil Field",       "Railway",
                                          "Marine Rec",      ""};
const char* const segment_codes[14] = {"00000", "01000", "02000", "03000", "04000",
                                       "05000", "06000", "07000", "08000", "09000",
                                       "10000", "22850", "22820", nullptr};

const char* const fuel_captions[5] = {"All Fuels", "Diesel", "SI", "", ""};
const char* const srcact_captions[2] = {"Selected sources", "All Sources"};

// The run time's fault for a query text that is no statement at all.
constexpr int invalid_sql = 3129;
const char* const invalid_sql_text =
    "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.";

// An SCC as the sources array holds it: exactly 10 characters.
std::string scc_field(const std::string& scc) {
  std::string r = scc.substr(0, 10);
  r.resize(10, ' ');
  return r;
}

// The caption of button i of a group (none for -1).
template <size_t N>
std::string caption_of(const char* const (&captions)[N], int i) {
  return i >= 0 && static_cast<size_t>(i) < N ? captions[i] : "";
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

sorces::sorces(Services& services, QWidget* parent)
    : ScenarioDialog(services, "sorces", "Sources", parent) {
  build();
}

// The choices above, the lists below at the dialog's full width, so a
// description is seen whole also on a small screen.
void sorces::build() {
  auto* top = new QVBoxLayout(this);
  top->addLayout(build_choices());
  top->addLayout(build_lists(), 1);

  on_select(segment, this, [this](int i) { segment_click(i); });
  on_select(FUEL, this, [this](int i) { FUEL_click(i); });
  on_select(srcact, this, [this](int i) { srcact_click(i); });
  connect(Addsel[0], &QPushButton::clicked, this, [this] { Addsel_click(0); });
  connect(Addsel[1], &QPushButton::clicked, this, [this] { Addsel_click(1); });
  connect(RemSel, &QPushButton::clicked, this, &sorces::RemSel_click);
  connect(Command1, &QPushButton::clicked, this, &sorces::finish);
  connect(Command2, &QPushButton::clicked, this, &sorces::cancel);
  watch_keys();
}

// The mode, segment and fuel choices and the buttons that add and remove.
QLayout* sorces::build_choices() {
  auto* left = new QVBoxLayout;
  auto* groups = new QHBoxLayout;
  QGroupBox* active = option_group(this, "Ac&tive", "srcact", srcact_captions, srcact, 2, 2);
  groups->addWidget(active, 0, Qt::AlignTop);
  fraSegment = option_group(this, "Se&gment", "segment", segment_captions, segment, 5, 13);
  fraSegment->setObjectName("fraSegment");
  groups->addWidget(fraSegment, 1);
  fraFuel = option_group(this, "&Fuel", "FUEL", fuel_captions, FUEL, 3, 3);
  fraFuel->setObjectName("fraFuel");
  groups->addWidget(fraFuel, 0, Qt::AlignTop);
  left->addLayout(groups);

  auto* seg_label = new QLabel("Segment c&ode", this);
  seg = new QLineEdit(this);
  seg->setObjectName("seg");
  seg->setReadOnly(true);  // it shows the segment code; nothing reads it
  seg->setMaximumWidth(90);
  seg_label->setBuddy(seg);
  auto* row = new QHBoxLayout;
  row->addWidget(seg_label);
  row->addWidget(seg);
  row->addStretch();

  Addsel[0] = push_button(this, "Addsel0", "Add &Segment");
  Addsel[1] = push_button(this, "Addsel1", "Add &Equipment");
  RemSel = push_button(this, "RemSel", "&Remove Selection");
  for (QPushButton* b : {Addsel[0], Addsel[1], RemSel}) row->addWidget(b);
  left->addLayout(row);
  return left;
}

// The three parallel lists and OK and Cancel.
QLayout* sorces::build_lists() {
  using Mode = QAbstractItemView::SelectionMode;
  auto* right = new QVBoxLayout;
  auto* lists = new QHBoxLayout;
  Selected = list_box(this, "Selected", Mode::ExtendedSelection, 260, 90);
  lstcodes = list_box(this, "lstcodes", Mode::ExtendedSelection, 100, 90);
  lists->addWidget(Selected, 4);
  lists->addWidget(lstcodes, 1);
  right->addLayout(lists, 3);
  CodeDesc = list_box(this, "CodeDesc", Mode::ExtendedSelection, 260, 70);
  right->addWidget(CodeDesc, 2);
  keep_lists_parallel();

  Command1 = push_button(this, "Command1", "OK");
  Command1->setDefault(true);
  Command2 = push_button(this, "Command2", "Cancel");
  right->addLayout(button_row({Command1, Command2}));
  return right;
}

// Selected and lstcodes stand side by side with one line per entry: scrolling
// one scrolls the other, so each description stays beside its code.
void sorces::keep_lists_parallel() {
  QScrollBar* a = Selected->verticalScrollBar();
  QScrollBar* b = lstcodes->verticalScrollBar();
  for (QListWidget* list : {Selected, lstcodes})
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  connect(a, &QScrollBar::valueChanged, b, &QScrollBar::setValue);
  connect(b, &QScrollBar::valueChanged, a, &QScrollBar::setValue);
}

void sorces::opening() {
  Scenario& s = sv.state;
  save_input_sources();
  lstcodes->show();
  centre_window(this);
  Selected->clear();
  lstcodes->clear();
  CodeDesc->clear();
  segment[13]->setChecked(true);
  // No segment is chosen yet at an opening: the field shows no code.
  seg->clear();
  src_active();
  if (s.sources_active)
    for (const SourceRecord& r : s.sources) add_line(r.scc, r.description);
  seg_index = -1;
  fuel_index = -1;
}

void sorces::save_input_sources() {
  sources_saved = sv.state.sources;
  sources_active_saved = sv.state.sources_active;
  sources_changed_saved = sv.state.sources_changed;
}

void sorces::restore_input_sources() {
  sv.state.sources = sources_saved;
  sv.state.sources_active = sources_active_saved;
}

void sorces::src_active() {
  Scenario& s = sv.state;
  const bool on = s.sources_active;
  for (QWidget* w : std::initializer_list<QWidget*>{Selected, Addsel[0], Addsel[1], lstcodes,
                                                    CodeDesc, fraSegment, fraFuel})
    w->setEnabled(on);
  srcact[on ? 0 : 1]->setChecked(true);
  s.has_sources = on;
  for (int i = 0; i < 13; ++i) segment[static_cast<size_t>(i)]->setEnabled(on);
  for (int i = 0; i < 3; ++i) FUEL[static_cast<size_t>(i)]->setEnabled(on);
  if (on) {
    segment[13]->setChecked(true);
    FUEL[3]->setChecked(true);
  }
  update();
}

void sorces::segment_click(int i) {
  seg_index = i;
  if (const char* code = segment_codes[i]) seg_code = code;
  seg->setText(to_qt(seg_code));
  saved_seg_code = seg_code;
}

void sorces::FUEL_click(int i) {
  fuel_index = i;
}

void sorces::srcact_click(int i) {
  sv.state.sources_changed = true;
  sv.state.sources_active = i == 0;
  src_active();
}

std::string sorces::selection(int Index, int lseg) {
  return selection_pattern(Index, lseg, fuel_index, seg_code);
}

std::string sorces::build_query(int Index) {
  if (seg_index == 0) {
    const std::string s1 = selection(Index, 0);
    seg_code = "22850";
    const std::string s2 = selection(Index, 11);
    seg_code = "22820";
    const std::string s3 = selection(Index, 12);
    LogChannel& log = sv.host.log_channel();
    log.write_line("selector1 <" + s2 + ">");
    log.write_line("selector2 <" + s3 + ">");
    return equipment_query({s1, s2, s3});
  }
  if (seg_index == 12) return marine_query(fuel_index, Index);
  return equipment_query({selection(Index, seg_index)});
}

void sorces::add_line(const std::string& scc, const std::string& description) {
  Selected->addItem(to_qt(description));
  lstcodes->addItem(to_qt(scc));
  CodeDesc->addItem(to_qt(scc + " " + description));
}

void sorces::run_query(int Index, const std::string& q) {
  Scenario& s = sv.state;
  LogChannel& log = sv.host.log_channel();
  open_reports_db(s, sv.host, sv.db);
  if (q.empty()) throw DbError(invalid_sql, invalid_sql_text);
  std::unique_ptr<Recordset> rs = sv.db.query(q);
  log.write_line("Tried open recordset");
  if (rs->eof()) {
    log.write_line(caption_of(segment_captions, seg_index) + " " +
                   caption_of(fuel_captions, fuel_index));
    log.write_line("None found ");
    sv.host.beep();
    close_reports_db(s, sv.host, sv.db);
    return;
  }
  log.write_line("Addsel ");
  for (rs->move_first(); !rs->eof(); rs->move_next()) {
    const std::string scc = rs->field("SCC");
    if (Index == 1 && ends_with(scc, "20000")) continue;
    const std::string key = scc_field(scc);
    bool listed = false;
    for (const SourceRecord& r : s.sources) listed = listed || r.scc == key;
    if (listed) continue;
    const std::string equip = rs->field("EQUIP");
    const std::string d =
        equip + " " + rs->field("CLASSIFICATION") + " " + rs->field("Engine Type");
    add_line(scc, d);
    log.write_line("?????");
    log.write_line("\t" + scc + "\t" + equip);
    s.sources.push_back(SourceRecord{key, d});
  }
  log.write_line("Found " + std::to_string(rs->record_count()) + " ");
  close_reports_db(s, sv.host, sv.db);
  // The lines just added are the last ones: brought into view.
  // Laid out first, all three: Selected and lstcodes scroll together, and
  // one with an old extent would pull the other back.
  for (QListWidget* list : {Selected, lstcodes, CodeDesc}) list->doItemsLayout();
  for (QListWidget* list : {Selected, lstcodes, CodeDesc})
    if (list->count()) list->scrollToItem(list->item(list->count() - 1));
}

void sorces::Addsel_click(int Index) {
  Scenario& s = sv.state;
  if (seg_index == -1) {
    sv.host.message("No Equipment selected", MsgKind::Plain, s.app_title);
    return;
  }
  if (fuel_index == -1) {
    sv.host.message("No Fuel Selected", MsgKind::Plain, s.app_title);
    return;
  }
  s.sources_changed = true;
  BusyPointer busy(sv.host);
  seg_code = saved_seg_code;
  try {
    const std::string q = build_query(Index);
    sv.host.log_channel().write_line("Now print SQL");
    sv.host.log_channel().write_line(q);
    run_query(Index, q);
  } catch (const HostError& e) {
    sv.host.message("Addsel Error " + e.text(), MsgKind::Plain, s.app_title);
    // Lines added before the fault stay; the database is not left open.
    if (sv.db.is_open()) close_reports_db(s, sv.host, sv.db);
  }
}

void sorces::RemSel_click() {
  Scenario& s = sv.state;
  s.sources_changed = true;
  if (Selected->currentRow() < 0) return;
  for (int line = Selected->count() - 1; line >= 0; --line) {
    const bool picked = Selected->item(line)->isSelected() ||
                        (line < lstcodes->count() && lstcodes->item(line)->isSelected()) ||
                        (line < CodeDesc->count() && CodeDesc->item(line)->isSelected());
    if (!picked) continue;
    for (QListWidget* list : {Selected, lstcodes, CodeDesc})
      if (line < list->count()) delete list->takeItem(line);
  }
  s.sources.clear();
  for (int v = 0; v < Selected->count(); ++v) {
    const std::string code = v < lstcodes->count() ? from_qt(lstcodes->item(v)->text()) : "";
    s.sources.push_back(SourceRecord{scc_field(code), from_qt(Selected->item(v)->text())});
  }
}

// Cancel puts back the selection, its mode and sources_changed as they were
// when the dialog opened. has_sources follows the restored mode, as it
// follows every mode of the dialog: a selection restored by Cancel is still
// written to an option file that has no such packet yet.
void sorces::cancel() {
  restore_input_sources();
  sv.state.sources_changed = sources_changed_saved;
  sv.state.has_sources = sv.state.sources_active;
  dismiss();
}

bool sorces::key_pressed(int key) {
  switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace: RemSel_click(); return true;
    case Qt::Key_F12: lstcodes->setHidden(!lstcodes->isHidden()); return true;
    default: return false;
  }
}

}  // namespace cv
