// The Period dialog: period type, summation type, season, month, kind of
// day and episode year. It edits working copies (periodindex ... yearstr)
// and writes them into the scenario when OK finds the year acceptable.
#pragma once

#include <array>
#include <string>

#include "dialogs/scenario/dialog_parts.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace cv {

class Periodfrm : public ScenarioDialog {
  Q_OBJECT

 public:
  explicit Periodfrm(Services& sv, QWidget* parent = nullptr);

  // Applies the availability rules to the season, month and day buttons.
  void periodenable();
  // Copies the six members into the scenario.
  void update_globals();
  // Whether the Year text is an acceptable year; reports it when not.
  bool yearok();

  short periodindex = 0;
  short ptypeindex = 0;
  short seasonindex = 0;
  short monthindex = 0;
  short weekindex = 0;
  std::string yearstr;

  std::array<QRadioButton*, 3> thePeriod{};
  std::array<QRadioButton*, 2> ptype{};
  std::array<QRadioButton*, 4> aseason{};
  std::array<QRadioButton*, 12> amonth{};
  std::array<QRadioButton*, 2> aweek{};
  QLineEdit* Year = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

 protected:
  void opening() override;
  void closing() override;
  void cancel() override;

 private:
  void build();
  void ok_clicked();
  void year_changed();
  // Selects button index of a group as the user's click would; an index
  // outside the group is logged and skipped.
  template <size_t N>
  void select(std::array<QRadioButton*, N>& group, int index, void (Periodfrm::*click)(int));
  void thePeriod_click(int i);
  void ptype_click(int i);
  void aseason_click(int i);
  void amonth_click(int i);
  void aweek_click(int i);

  bool cancelled = false;
  bool period_changed_at_opening = false;  // for Cancel
};

}  // namespace cv
