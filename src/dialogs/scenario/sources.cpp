#include "dialogs/scenario/sources.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "dialogs/scenario/scenario_dialog_rules.h"
#include "platform/host.h"
#include "platform/qt/qt_text.h"
#include "platform/reports_db.h"
#include "state/reports_connection.h"

namespace cv {

namespace {

struct SegmentRow {
  const char* caption;
  const char* code;  // nullptr: the code stays as it is
};

const SegmentRow segment_rows[14] = {
    {"All Segments", "00000"},    {"Recreational", "01000"},
    {"Construction", "02000"},    {"Industrial", "03000"},
    {"Lawn && Garden", "04000"},  {"Agricultural", "05000"},
    {"Commercial", "06000"},      {"Logging", "07000"},
    {"Airport Service", "08000"}, {"Underground Mining", "09000"},
    {"Oil Field", "10000"},       {"Railway", "22850"},
    {"Marine Rec", "22820"},      {"", nullptr},
};

const char* const fuel_captions[5] = {"All Fuels", "Diesel", "SI", "", ""};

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

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The busy pointer for the length of a search, in every outcome.
class BusyPointer {
 public:
  explicit BusyPointer(Host& host) : host_(host) { host_.set_busy(true); }
  ~BusyPointer() { host_.set_busy(false); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  Host& host_;
};

}  // namespace

sorces::sorces(Services& services, QWidget* parent) : QDialog(parent), sv(services) {
  setObjectName("sorces");
  setWindowTitle("Sources");
  setModal(false);
  build();
}

void sorces::build() {
  auto* top = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  auto* active = new QGroupBox("Active", this);
  active->setObjectName("fraActive");
  auto* active_layout = new QVBoxLayout(active);
  srcact[0] = new QRadioButton("Selected sources", active);
  srcact[1] = new QRadioButton("All Sources", active);
  for (size_t i = 0; i < srcact.size(); ++i) {
    srcact[i]->setObjectName("srcact" + QString::number(i));
    active_layout->addWidget(srcact[i]);
  }
  left->addWidget(active);

  fraSegment = new QGroupBox("Segment", this);
  fraSegment->setObjectName("fraSegment");
  auto* seg_grid = new QGridLayout(fraSegment);
  for (size_t i = 0; i < segment.size(); ++i) {
    segment[i] = new QRadioButton(segment_rows[i].caption, fraSegment);
    segment[i]->setObjectName("segment" + QString::number(i));
    if (i < 13) seg_grid->addWidget(segment[i], static_cast<int>(i % 7), static_cast<int>(i / 7));
  }
  segment[13]->hide();
  left->addWidget(fraSegment);

  fraFuel = new QGroupBox("Fuel", this);
  fraFuel->setObjectName("fraFuel");
  auto* fuel_layout = new QHBoxLayout(fraFuel);
  for (size_t i = 0; i < FUEL.size(); ++i) {
    FUEL[i] = new QRadioButton(fuel_captions[i], fraFuel);
    FUEL[i]->setObjectName("FUEL" + QString::number(i));
    if (i < 3)
      fuel_layout->addWidget(FUEL[i]);
    else
      FUEL[i]->hide();
  }
  left->addWidget(fraFuel);

  auto* actions = new QHBoxLayout;
  auto* seg_label = new QLabel("Segment code", this);
  seg = new QLineEdit(this);
  seg->setObjectName("seg");
  seg->setMaximumWidth(90);
  seg_label->setBuddy(seg);
  actions->addWidget(seg_label);
  actions->addWidget(seg);
  actions->addStretch();
  left->addLayout(actions);
  auto* add_row = new QHBoxLayout;
  Addsel[0] = new QPushButton("Add Segment", this);
  Addsel[1] = new QPushButton("Add Equipment", this);
  RemSel = new QPushButton("Remove Selection", this);
  Addsel[0]->setObjectName("Addsel0");
  Addsel[1]->setObjectName("Addsel1");
  RemSel->setObjectName("RemSel");
  add_row->addWidget(Addsel[0]);
  add_row->addWidget(Addsel[1]);
  add_row->addWidget(RemSel);
  left->addLayout(add_row);
  left->addStretch();
  top->addLayout(left);

  auto* right = new QVBoxLayout;
  auto* lists = new QHBoxLayout;
  auto make_list = [this, lists](const char* name, int width, int stretch) {
    auto* list = new QListWidget(this);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumSize(width, 200);
    lists->addWidget(list, stretch);
    return list;
  };
  Selected = make_list("Selected", 260, 3);
  lstcodes = make_list("lstcodes", 100, 1);
  right->addLayout(lists, 1);
  CodeDesc = new QListWidget(this);
  CodeDesc->setObjectName("CodeDesc");
  CodeDesc->setSelectionMode(QAbstractItemView::ExtendedSelection);
  CodeDesc->setMinimumHeight(120);
  right->addWidget(CodeDesc);
  auto* buttons = new QHBoxLayout;
  Command1 = new QPushButton("OK", this);
  Command1->setObjectName("Command1");
  Command1->setDefault(true);
  Command2 = new QPushButton("Cancel", this);
  Command2->setObjectName("Command2");
  buttons->addStretch();
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  right->addLayout(buttons);
  top->addLayout(right, 1);

  for (size_t i = 0; i < segment.size(); ++i)
    connect(segment[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) segment_click(static_cast<int>(i));
    });
  for (size_t i = 0; i < FUEL.size(); ++i)
    connect(FUEL[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) FUEL_click(static_cast<int>(i));
    });
  for (size_t i = 0; i < srcact.size(); ++i)
    connect(srcact[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) srcact_click(static_cast<int>(i));
    });
  connect(Addsel[0], &QPushButton::clicked, this, [this] { Addsel_click(0); });
  connect(Addsel[1], &QPushButton::clicked, this, [this] { Addsel_click(1); });
  connect(RemSel, &QPushButton::clicked, this, &sorces::RemSel_click);
  connect(Command1, &QPushButton::clicked, this, [this] { QDialog::done(QDialog::Accepted); });
  connect(Command2, &QPushButton::clicked, this, &sorces::cancel_clicked);

  // Keys pressed anywhere in the dialog reach it first.
  installEventFilter(this);
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void sorces::open_dialog() {
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  Scenario& s = sv.state;
  save_input_sources();
  lstcodes->show();
  centre_window(this);
  Selected->clear();
  lstcodes->clear();
  CodeDesc->clear();
  segment[13]->setChecked(true);
  src_active();
  if (s.sources_active)
    for (const SourceRecord& r : s.sources) add_line(r.scc, r.description);
  seg_index = -1;
  fuel_index = -1;
  show();
  raise();
  activateWindow();
}

void sorces::save_input_sources() {
  sources_saved = sv.state.sources;
  sources_active_saved = sv.state.sources_active;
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
  if (const char* code = segment_rows[i].code) seg_code = code;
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
    auto caption = [](const auto& group, int i) {
      return i >= 0 && static_cast<size_t>(i) < group.size()
                 ? from_qt(group[static_cast<size_t>(i)]->text())
                 : std::string();
    };
    log.write_line(caption(segment, seg_index) + " " + caption(FUEL, fuel_index));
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

void sorces::cancel_clicked() {
  restore_input_sources();
  QDialog::done(QDialog::Rejected);
}

bool sorces::handle_key(int key) {
  switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace: RemSel_click(); return true;
    case Qt::Key_Escape: cancel_clicked(); return true;
    case Qt::Key_F12: lstcodes->setHidden(!lstcodes->isHidden()); return true;
    default: return false;
  }
}

bool sorces::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && isVisible() &&
      handle_key(static_cast<QKeyEvent*>(event)->key()))
    return true;
  return QDialog::eventFilter(watched, event);
}

void sorces::reject() {
  cancel_clicked();
}

// The window's close command keeps the edits.
void sorces::closeEvent(QCloseEvent* event) {
  event->accept();
}

}  // namespace cv
