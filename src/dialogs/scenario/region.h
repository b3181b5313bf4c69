// The Region dialog: the region level and the chosen states or counties.
// It edits regions_work, picks states from the state table and counties
// from the reports database, and on OK commits the list and rebuilds the
// allocation and population file lists (pop_alloc). Cancel commits nothing.
#pragma once

#include <array>
#include <vector>

#include "dialogs/scenario/dialog_parts.h"

class QListWidget;
class QPushButton;
class QRadioButton;

namespace cv {

class MapPanel;

class Region : public ScenarioDialog {
  Q_OBJECT

 public:
  explicit Region(Services& sv, QWidget* parent = nullptr);

  // Adds the name of every state_regions entry to States.
  void loadstates();
  // Redraws Regselect and rebuilds selected_states from regions_work.
  void regsel();
  // Keeps regions_work consistent with a level change (S_C: State to
  // County, C_S: County to State).
  void regionb_consistent(bool S_C, bool C_S);

  std::array<QRadioButton*, 5> optreg{};  // 0 50 States, 1 State, 2 County, 3 US Total; 4 hidden
  QListWidget* States = nullptr;
  QListWidget* Counties = nullptr;
  QListWidget* Regselect = nullptr;
  QPushButton* AddSel = nullptr;
  QPushButton* Delsel = nullptr;
  QPushButton* Command1 = nullptr;  // OK, the default button
  QPushButton* Command2 = nullptr;  // Cancel
  // The working selection on a map: a click on a state picks it in States,
  // one on a county picks it in Counties, a double click adds it.
  MapPanel* map = nullptr;

 signals:
  // OK committed the region and rebuilt the allocation and population lists
  // (working lists included) from it.
  void file_lists_rebuilt();

 protected:
  void opening() override;
  void closing() override;
  void cancel() override;
  bool key_pressed(int key) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void connect_controls();
  void add_state_regions();
  void optreg_click(int i);
  void States_click(int row);
  void Counties_click(int row);
  void AddSel_click();
  void Delsel_click();
  void ok_clicked();
  void load_counties(int row);
  void map_picked(const QString& county, const QString& state);
  // Picks a line of a pick list as a click on it does.
  void pick_line(QListWidget* list, int row, void (Region::*click)(int));

  // The regions_work position of each Regselect line (entries that show no
  // line at the current level have none).
  std::vector<size_t> line_entries;
  // The current line of a pick list when a mouse press began on it, so a
  // click on the line already selected still counts as a click.
  int states_row_at_press = -1;
  int counties_row_at_press = -1;
  bool region_changed_at_opening = false;  // for Cancel
  // Whether the last click on the map picked a line (a double click adds
  // only then, as a double click on a line always has its line).
  bool map_pick_found = false;
};

}  // namespace cv
