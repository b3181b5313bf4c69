// The Sources dialog: all source categories, or a list of chosen ones found
// in the equipment table of the reports database by segment and fuel. The
// list is the scenario's sources array.
#pragma once

#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "state/scenario.h"
#include "state/services.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace cv {

class sorces : public QDialog {
  Q_OBJECT

 public:
  explicit sorces(Services& sv, QWidget* parent = nullptr);

  // Shows the dialog modeless and fills it (raises it when already open).
  void open_dialog();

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
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void build();
  void segment_click(int i);
  void FUEL_click(int i);
  void srcact_click(int i);
  void Addsel_click(int Index);
  std::string build_query(int Index);
  void run_query(int Index, const std::string& q);
  void add_line(const std::string& scc, const std::string& description);
  void RemSel_click();
  void cancel_clicked();
  bool handle_key(int key);

  Services& sv;
  QGroupBox* fraSegment = nullptr;
  QGroupBox* fraFuel = nullptr;
};

}  // namespace cv
