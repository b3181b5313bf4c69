// The Sources dialog: all source categories, or a list of chosen ones found
// in the equipment table of the reports database by segment and fuel. The
// list is the scenario's sources array.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "dialogs/scenario/dialog_parts.h"
#include "state/scenario.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace cv {

class sorces : public ScenarioDialog {
  Q_OBJECT

 public:
  explicit sorces(Services& sv, QWidget* parent = nullptr);

  // The search pattern for segment lseg under fuel_index, for adding
  // segments (Index 0) or equipment (Index 1).
  std::string selection(int Index, int lseg);
  void save_input_sources();
  void restore_input_sources();
  // Sets the controls to the mode given by sources_active.
  void src_active();

  int seg_index = -1;   // -1 none, 0..12, 13 the hidden "no segment"
  int fuel_index = -1;  // -1 none, 0..2, 3 the hidden "no fuel"
  std::string seg_code;
  std::string saved_seg_code;
  std::vector<SourceRecord> sources_saved;
  bool sources_active_saved = false;
  bool sources_changed_saved = false;  // as the dialog opened, for Cancel

  std::array<QRadioButton*, 14> segment{};  // 13 never shown
  std::array<QRadioButton*, 5> FUEL{};      // 3 and 4 never shown
  std::array<QRadioButton*, 2> srcact{};    // 0 Selected sources, 1 All Sources
  std::array<QPushButton*, 2> Addsel{};     // 0 Add Segment, 1 Add Equipment
  QPushButton* RemSel = nullptr;
  QListWidget* Selected = nullptr;
  QListWidget* lstcodes = nullptr;
  QListWidget* CodeDesc = nullptr;
  QLineEdit* seg = nullptr;
  QPushButton* Command1 = nullptr;  // OK, the default button
  QPushButton* Command2 = nullptr;  // Cancel

 protected:
  void opening() override;
  void cancel() override;
  bool key_pressed(int key) override;

 private:
  void build();
  QLayout* build_choices();
  QLayout* build_lists();
  void keep_lists_parallel();
  void segment_click(int i);
  void FUEL_click(int i);
  void srcact_click(int i);
  void Addsel_click(int Index);
  std::string build_query(int Index);
  void run_query(int Index, const std::string& q);
  void add_line(const std::string& scc, const std::string& description);
  void RemSel_click();

  QGroupBox* fraSegment = nullptr;
  QGroupBox* fraFuel = nullptr;
};

}  // namespace cv
