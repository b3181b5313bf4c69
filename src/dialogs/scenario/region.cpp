#include "dialogs/scenario/region.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "dialogs/map/map_panel.h"
#include "dialogs/map/us_map_view.h"
#include "platform/host.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/window_placement.h"
#include "platform/reports_db.h"
#include "state/lookup_queries.h"
#include "state/pop_alloc.h"
#include "state/region_rules.h"
#include "state/reports_connection.h"
#include "state/scenario.h"

namespace cv {

namespace {

const char* const level_captions[] = {"50 States", "State", "County", "US Total", ""};

bool has_selected_line(const QListWidget* list) {
  return list->currentRow() >= 0 && !list->selectedItems().isEmpty();
}

int selected_row(const QListWidget* list) {
  return has_selected_line(list) ? list->currentRow() : -1;
}

// Redraws Regselect with the given lines and no line selected. Lines that
// stay as they are are kept, so adding one entry to a long list only adds
// its line.
void redraw_lines(QListWidget* list, const QStringList& lines) {
  int same = 0;
  const int keep = std::min<int>(list->count(), static_cast<int>(lines.size()));
  while (same < keep && list->item(same)->text() == lines[same]) ++same;
  list->clearSelection();
  list->setCurrentRow(-1);
  if (same == 0) {
    list->clear();
  } else {
    while (list->count() > same) delete list->takeItem(list->count() - 1);
  }
  list->addItems(lines.mid(same));
}

}  // namespace

Region::Region(Services& services, QWidget* parent)
    : ScenarioDialog(services, "Region", "Region", parent) {
  build();
}

void Region::build() {
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  outer->addLayout(top);

  auto* left = new QVBoxLayout;
  left->addWidget(option_group(this, "&Region", "optreg", level_captions, optreg, 4, 4));
  left->addStretch();
  AddSel = push_button(this, "AddSel", "&Add");
  Delsel = push_button(this, "Delsel", "&Del");
  left->addWidget(AddSel);
  left->addWidget(Delsel);
  top->addLayout(left);

  using Mode = QAbstractItemView::SelectionMode;
  States = labelled_list(this, top, "States", "&States", Mode::SingleSelection, 180, 260);
  Counties = labelled_list(this, top, "Counties", "&Counties", Mode::SingleSelection, 180, 260);

  auto* right = new QVBoxLayout;
  auto* current = new QGroupBox("Current se&lection", this);
  current->setObjectName("fraSelection");
  Regselect = list_box(current, "Regselect", Mode::ExtendedSelection, 200, 240);
  (new QVBoxLayout(current))->addWidget(Regselect);
  right->addWidget(current);
  Command1 = push_button(this, "Command1", "OK");
  Command1->setDefault(true);
  Command2 = push_button(this, "Command2", "Cancel");
  right->addLayout(button_row({Command1, Command2}));
  top->addLayout(right);
  map = new MapPanel(sv.host, this);
  outer->addWidget(map, 1);
  // The pick lists before the buttons that act on them.
  setTabOrder(optreg[3], States);
  setTabOrder(States, Counties);
  setTabOrder(Counties, AddSel);
  setTabOrder(AddSel, Delsel);
  setTabOrder(Delsel, Regselect);
  connect_controls();
  watch_keys();
  // Room for the map; opening centres it, within the screen.
  resize(800, 640);
}

void Region::connect_controls() {
  on_select(optreg, this, [this](int i) { optreg_click(i); });
  // A click changes the current line (mouse or keyboard); a click on the
  // line that was already current changes nothing but is a click as well.
  connect(States, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) States_click(row);
  });
  connect(States, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    int row = States->row(item);
    if (row == states_row_at_press) States_click(row);
  });
  connect(Counties, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) Counties_click(row);
  });
  connect(Counties, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    int row = Counties->row(item);
    if (row == counties_row_at_press) Counties_click(row);
  });
  connect(States, &QListWidget::itemDoubleClicked, this, [this] { AddSel_click(); });
  connect(Counties, &QListWidget::itemDoubleClicked, this, [this] { AddSel_click(); });
  connect(AddSel, &QPushButton::clicked, this, &Region::AddSel_click);
  connect(Delsel, &QPushButton::clicked, this, &Region::Delsel_click);
  connect(Command1, &QPushButton::clicked, this, &Region::ok_clicked);
  connect(Command2, &QPushButton::clicked, this, &Region::cancel);
  connect(map->view, &UsMapView::picked, this, &Region::map_picked);
  connect(map->view, &UsMapView::double_picked, this, [this] {
    if (map_pick_found) AddSel_click();
  });
}

// One whole-state entry per row of the state table, in its order.
void Region::add_state_regions() {
  Scenario& s = sv.state;
  for (size_t i = 0; i < s.state_table.size(); ++i) {
    const State& row = s.state_table[i];
    auto entry = std::make_shared<RegionCls>();
    entry->statename = row.statename;
    entry->abbr = row.abbr;
    entry->code = row.code + "000";
    entry->isState = true;
    s.state_regions.add(entry, entry->code);
  }
}

void Region::opening() {
  Scenario& s = sv.state;
  copy_region_list(s.regions, s.regions_backup);
  s.region_level_saved = s.region_level;
  region_changed_at_opening = s.region_changed;
  centre_window(this);
  if (s.state_regions.empty()) add_state_regions();
  // The window is filled anew at every opening.
  {
    QSignalBlocker a(States), b(Counties);
    States->clear();
    Counties->clear();
  }
  loadstates();
  // The level's click lists the selection; without a level it is listed
  // here (once: with every county selected the list is long).
  if (s.region_level >= 0 && static_cast<size_t>(s.region_level) < optreg.size()) {
    QRadioButton* b = optreg[static_cast<size_t>(s.region_level)];
    {
      QSignalBlocker block(b);
      b->setChecked(true);
    }
    optreg_click(s.region_level);
  } else {
    regsel();
  }
}

void Region::loadstates() {
  const RegionList& list = sv.state.state_regions;
  QSignalBlocker block(States);
  for (size_t i = 0; i < list.size(); ++i) States->addItem(to_qt(list[i].statename));
}

void Region::regsel() {
  Scenario& s = sv.state;
  clear_list(s.selected_states);
  line_entries.clear();
  QStringList lines;
  for (size_t i = 0; i < s.regions_work.size(); ++i) {
    const RegionCls& r = s.regions_work[i];
    if (!s.selected_states.contains(r.abbr))
      s.selected_states.add(std::make_shared<std::string>(r.abbr), r.abbr);
    std::string line;
    if (r.isState) {
      if (s.dlg_level == 1)
        line = r.statename;
      else if (s.dlg_level == 2)
        line = "All of " + r.statename;
      else
        continue;
    } else {
      line = r.county + " " + r.abbr;
    }
    lines.push_back(to_qt(line));
    line_entries.push_back(i);
  }
  redraw_lines(Regselect, lines);
  map->show_region(s.dlg_level, s.regions_work);
}

void Region::regionb_consistent(bool /*S_C*/, bool C_S) {
  RegionList& work = sv.state.regions_work;
  if (!C_S || work.empty()) return;
  for (size_t i = work.size(); i > 0; --i)
    if (!work[i - 1].isState) work.remove_at(i - 1);
}

void Region::optreg_click(int i) {
  Scenario& s = sv.state;
  regionb_consistent(s.dlg_level == 1 && i == 2, s.dlg_level == 2 && i == 1);
  s.dlg_level = i;
  if (i == 0) clear_list(s.regions_work);
  AddSel->setEnabled(i != 0 && i != 3);
  if (i != 2) {
    QSignalBlocker block(Counties);
    Counties->clear();
  }
  regsel();
  if (i == 2 && has_selected_line(States)) States_click(States->currentRow());
}

void Region::load_counties(int row) {
  Scenario& s = sv.state;
  if (row < 0 || static_cast<size_t>(row) >= s.state_regions.size()) return;
  const RegionCls& picked = s.state_regions[static_cast<size_t>(row)];
  const std::string abbr = picked.abbr;
  const std::string sql = county_query(picked.code);
  open_reports_db(s, sv.host, sv.db);
  std::unique_ptr<Recordset> rs;
  try {
    rs = sv.db.query(sql);
  } catch (const HostError& e) {
    sv.host.message(e.text(), MsgKind::Plain, s.app_title);
  }
  {
    QSignalBlocker block(Counties);
    Counties->clear();
  }
  clear_list(s.county_regions);
  if (rs) {
    try {
      QSignalBlocker block(Counties);
      for (; !rs->eof(); rs->move_next()) {
        auto entry = std::make_shared<RegionCls>();
        entry->county = rs->field("COUNTY");
        entry->abbr = abbr;
        entry->code = rs->field("FIPS");
        entry->isState = false;
        Counties->addItem(to_qt(entry->county));
        s.county_regions.add(entry, entry->code);
      }
    } catch (const HostError& e) {
      sv.host.message(e.text(), MsgKind::Plain, s.app_title);
    }
  }
  close_reports_db(s, sv.host, sv.db);
}

void Region::States_click(int row) {
  if (sv.state.dlg_level == 2) load_counties(row);
  sv.state.state_picked = true;
}

void Region::Counties_click(int /*row*/) {
  sv.state.state_picked = false;
}

void Region::pick_line(QListWidget* list, int row, void (Region::*click)(int)) {
  QListWidgetItem* item = list->item(row);
  if (!item) return;
  list->scrollToItem(item);
  if (list->currentRow() != row) {
    list->setCurrentRow(row);  // the click follows from the change of line
    return;
  }
  item->setSelected(true);
  (this->*click)(row);
}

// At county level a county is picked in Counties, after its state in
// States when Counties lists another state's counties; at the other levels
// the state is picked. A county the county table lacks leaves its state
// picked.
void Region::map_picked(const QString& county, const QString& state) {
  Scenario& s = sv.state;
  map_pick_found = false;
  const std::string state_code = from_qt(state) + "000";
  int state_row = -1;
  for (size_t i = 0; i < s.state_regions.size(); ++i)
    if (s.state_regions[i].code == state_code) state_row = static_cast<int>(i);
  if (state_row < 0) return;
  map_pick_found = true;
  const std::string county_code = from_qt(county);
  auto county_row = [&]() {
    for (size_t i = 0; i < s.county_regions.size(); ++i)
      if (s.county_regions[i].code == county_code && static_cast<int>(i) < Counties->count())
        return static_cast<int>(i);
    return -1;
  };
  if (s.dlg_level != 2 || county_code.empty()) {
    pick_line(States, state_row, &Region::States_click);
    return;
  }
  if (county_row() < 0) pick_line(States, state_row, &Region::States_click);
  if (const int row = county_row(); row >= 0) pick_line(Counties, row, &Region::Counties_click);
}

void Region::AddSel_click() {
  Scenario& s = sv.state;
  if (!has_selected_line(States) && !has_selected_line(Counties)) {
    sv.host.message("No State/County selected", MsgKind::Plain, s.app_title);
    return;
  }
  if (s.dlg_level == 0) return;
  // The pick list the last click was on must have a selected line: after a
  // level change the county list is empty while a state line stays selected.
  const RegionList& source = s.state_picked ? s.state_regions : s.county_regions;
  const int row = selected_row(s.state_picked ? States : Counties);
  if (row < 0 || static_cast<size_t>(row) >= source.size()) {
    sv.host.message("No State/County selected", MsgKind::Plain, s.app_title);
    return;
  }
  const auto& r = source.ptr(static_cast<size_t>(row));
  if (s.regions_work.contains(r->code)) {
    // A county entry has no state name: it is named by its county.
    const std::string& name = r->isState ? r->statename : r->county;
    sv.host.message(name + " already selected", MsgKind::Plain, s.app_title);
    return;
  }
  s.regions_work.add(r, r->code);
  regsel();
  // The new entry is the last line: brought into view.
  if (Regselect->count()) {
    Regselect->doItemsLayout();
    Regselect->scrollToItem(Regselect->item(Regselect->count() - 1));
  }
}

void Region::Delsel_click() {
  RegionList& work = sv.state.regions_work;
  for (int line = Regselect->count() - 1; line >= 0; --line) {
    if (!Regselect->item(line)->isSelected()) continue;
    const size_t entry = line_entries.at(static_cast<size_t>(line));
    if (entry < work.size()) work.remove_at(entry);
  }
  regsel();
}

void Region::ok_clicked() {
  sv.state.region_changed = true;
  sv.state.region_confirmed = true;
  finish();
}

// Cancel puts back the region, the level and region_changed as they were
// when the dialog opened, and commits nothing: the allocation and
// population lists are not rebuilt, so edits made to them since the last
// OK (in the Geographic allocation dialog, say) are kept.
void Region::cancel() {
  Scenario& s = sv.state;
  s.region_changed = region_changed_at_opening;
  copy_region_list(s.regions_backup, s.regions);
  s.region_level = s.region_level_saved;
  copy_region_list(s.regions_backup, s.regions_work);
  s.dlg_level = s.region_level_saved;
  // selected_states follows the restored list.
  regsel();
  dismiss();
}

void Region::closing() {
  Scenario& s = sv.state;
  if (!s.region_changed) return;
  copy_region_list(s.regions_work, s.regions);
  s.region_level = s.dlg_level;
  pop_alloc(s, sv.host);
  emit file_lists_rebuilt();
}

bool Region::key_pressed(int key) {
  if (key != Qt::Key_Delete && key != Qt::Key_Backspace) return false;
  Delsel_click();
  return true;
}

bool Region::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == States->viewport()) states_row_at_press = States->currentRow();
    if (watched == Counties->viewport()) counties_row_at_press = Counties->currentRow();
  }
  return ScenarioDialog::eventFilter(watched, event);
}

}  // namespace cv
