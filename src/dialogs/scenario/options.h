// The Options dialog: run titles, fuel properties, temperatures, altitude
// class and Stage II control, each numeric field checked against its range.
// The values live in the scenario record (title1str ... stage2str); the
// dialog object lives for the whole run.
#pragma once

#include <array>

#include "dialogs/scenario/dialog_parts.h"

class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace cv {

class Options : public ScenarioDialog {
  Q_OBJECT

 public:
  explicit Options(Services& sv, QWidget* parent = nullptr);

  // Validates field tbox against the inclusive range i1 to i2.
  void limits(QLineEdit* tbox, double i1, double i2);
  // Validates the current field against its range.
  void check_data();
  // Validates every field and the temperature order.
  void check_all();
  // check_all, and closes the dialog when nothing failed.
  void recheck();

  QLineEdit* Titleone = nullptr;
  QLineEdit* Titletwo = nullptr;
  QLineEdit* fulrvp = nullptr;
  QLineEdit* pcoxygen = nullptr;
  QLineEdit* so2gas = nullptr;
  QLineEdit* so2diesel = nullptr;
  QLineEdit* cngsulfur = nullptr;
  QLineEdit* Mintemp = nullptr;
  QLineEdit* Maxtemp = nullptr;
  QLineEdit* Avgtemp = nullptr;
  QLineEdit* Stage2 = nullptr;
  std::array<QRadioButton*, 2> altitude{};  // 0 High, 1 Low
  QPushButton* Command1 = nullptr;          // OK
  QPushButton* Command2 = nullptr;          // Cancel

  QLineEdit* focus = nullptr;   // the field check_data examines
  QLineEdit* errobj = nullptr;  // the field that failed the last check, or none

 protected:
  void opening() override;
  void closing() override;
  void cancel() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  QLineEdit* add_field(QGridLayout* grid, const char* name, const char* label, int row, int column);
  void field_changed(QLineEdit* field);
  void fill_field(QLineEdit* field, const std::string& value);
  std::array<QLineEdit*, 10> option_fields() const;
  std::array<std::string*, 10> option_values() const;

  // The flags as they were when the dialog opened, for Cancel.
  struct Flags {
    bool options_changed = false, stage2_changed = false, stage2_active = false;
  } flags_at_opening;
};

}  // namespace cv
