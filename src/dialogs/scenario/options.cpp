#include "dialogs/scenario/options.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/text.h"
#include "platform/host.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/window_placement.h"
#include "state/field_values.h"
#include "state/scenario.h"

namespace cv {

namespace {

// When a field becomes the current one (the field check_data examines).
enum class Current { OnFocus, OnChange, Never };
// What a change of the field's text sets.
enum class Sets { Nothing, OptionsChanged, Stage2Flags };

struct FieldRule {
  const char* name;
  const char* value;  // the scenario's name for the field's value
  Current current;
  bool validated_on_leaving;
  Sets sets;
};

const FieldRule field_rules[] = {
    {"fulrvp", "fulrvpstr", Current::OnFocus, true, Sets::OptionsChanged},
    {"pcoxygen", "pcoxygenstr", Current::OnFocus, true, Sets::OptionsChanged},
    {"so2gas", "so2gasstr", Current::OnFocus, true, Sets::OptionsChanged},
    {"so2diesel", "so2dieselstr", Current::OnFocus, true, Sets::OptionsChanged},
    {"cngsulfur", "so2cngstr", Current::OnChange, false, Sets::Nothing},
    {"Mintemp", "mintempstr", Current::OnFocus, true, Sets::Nothing},
    {"Maxtemp", "maxtempstr", Current::OnChange, true, Sets::Nothing},
    {"Avgtemp", "avgtempstr", Current::OnFocus, true, Sets::Nothing},
    {"Stage2", "stage2str", Current::Never, false, Sets::Stage2Flags},
    {"Titleone", "title1str", Current::Never, false, Sets::Nothing},
    {"Titletwo", "title2str", Current::Never, false, Sets::Nothing},
};

const FieldRule* rule_for(const QObject* field) {
  if (!field) return nullptr;
  const std::string name = from_qt(field->objectName());
  for (const FieldRule& r : field_rules)
    if (name == r.name) return &r;
  return nullptr;
}

double value_of(const QLineEdit* field) {
  return numeric_value(from_qt(field->text()));
}

}  // namespace

Options::Options(Services& services, QWidget* parent)
    : ScenarioDialog(services, "Options", "Options", parent) {
  build();
}

QLineEdit* Options::add_field(QGridLayout* grid, const char* name, const char* label, int row,
                              int column) {
  auto* caption = new QLabel(label, this);
  auto* field = new QLineEdit(this);
  field->setObjectName(name);
  caption->setBuddy(field);
  grid->addWidget(caption, row, column * 2);
  grid->addWidget(field, row, column * 2 + 1);
  field->installEventFilter(this);
  connect(field, &QLineEdit::textChanged, this, [this, field] { field_changed(field); });
  return field;
}

void Options::build() {
  auto* top = new QVBoxLayout(this);

  auto* titles = new QGridLayout;
  top->addLayout(titles);
  Titleone = add_field(titles, "Titleone", "Title &1", 0, 0);
  Titletwo = add_field(titles, "Titletwo", "Title &2", 1, 0);
  Titleone->setMinimumWidth(360);

  auto* fields = new QGroupBox(this);
  fields->setObjectName("fraFields");
  auto* grid = new QGridLayout(fields);
  grid->setColumnMinimumWidth(2, 16);
  top->addWidget(fields);

  fulrvp = add_field(grid, "fulrvp", " &Fuel RVP for gas", 0, 0);
  pcoxygen = add_field(grid, "pcoxygen", "&Oxygen weight %", 1, 0);
  so2gas = add_field(grid, "so2gas", "&Gas Sulfur %", 2, 0);
  so2diesel = add_field(grid, "so2diesel", "&Diesel Sulfur %", 3, 0);
  cngsulfur = add_field(grid, "cngsulfur", "&CNG/LPG Sulfur %", 4, 0);
  Mintemp = add_field(grid, "Mintemp", "Mi&nimum temp (F)", 0, 1);
  Maxtemp = add_field(grid, "Maxtemp", "M&aximum temp (F)", 1, 1);
  Avgtemp = add_field(grid, "Avgtemp", "A&verage temp (F)", 2, 1);
  Stage2 = add_field(grid, "Stage2", "&Stage II Control %", 3, 1);

  static const char* const altitude_captions[] = {"High", "Low"};
  top->addWidget(option_group(this, "A&ltitude", "altitude", altitude_captions, altitude, 1, 2));

  Command1 = push_button(this, "Command1", "OK");
  Command2 = push_button(this, "Command2", "Cancel");
  top->addLayout(button_row({Command1, Command2}));

  connect(Command1, &QPushButton::clicked, this, &Options::recheck);
  connect(Command2, &QPushButton::clicked, this, &Options::cancel);
}

// The ten fields filled at opening, in their order, and their members.
std::array<QLineEdit*, 10> Options::option_fields() const {
  return {Titleone,  Titletwo,  fulrvp,  pcoxygen, so2gas,
          so2diesel, cngsulfur, Mintemp, Maxtemp,  Avgtemp};
}

std::array<std::string*, 10> Options::option_values() const {
  Scenario& s = sv.state;
  return {&s.title1str,    &s.title2str, &s.fulrvpstr,  &s.pcoxygenstr, &s.so2gasstr,
          &s.so2dieselstr, &s.so2cngstr, &s.mintempstr, &s.maxtempstr,  &s.avgtempstr};
}

void Options::field_changed(QLineEdit* field) {
  const FieldRule* rule = rule_for(field);
  if (!rule) return;
  if (rule->current == Current::OnChange) focus = field;
  switch (rule->sets) {
    case Sets::OptionsChanged: sv.state.options_changed = true; break;
    case Sets::Stage2Flags:
      sv.state.stage2_changed = true;
      sv.state.stage2_active = true;
      break;
    case Sets::Nothing: break;
  }
}

// Fills a field at opening. A non-empty value counts as a change of the
// field, also when the field already showed that text.
void Options::fill_field(QLineEdit* field, const std::string& value) {
  {
    QSignalBlocker block(field);
    field->setText(to_qt(value));
  }
  if (!value.empty()) field_changed(field);
}

void Options::opening() {
  Scenario& s = sv.state;
  // What Cancel puts back: the filling below counts as an edit.
  flags_at_opening = {s.options_changed, s.stage2_changed, s.stage2_active};
  centre_window(this);
  const auto fields = option_fields();
  const auto values = option_values();
  for (size_t i = 0; i < fields.size(); ++i) fill_field(fields[i], *values[i]);
  fill_field(Stage2, s.stage2_active ? s.stage2str : std::string("0"));
  const bool low = upper(trim(s.altitudestr)) == "LOW";
  altitude[low ? 1 : 0]->setChecked(true);
}

// A text that fails stays in the field as typed, so it can be corrected:
// it never becomes a value that counts as 0 and passes the next check.
void Options::limits(QLineEdit* tbox, double i1, double i2) {
  sv.state.options_changed = true;
  const FieldRule* rule = rule_for(tbox);
  const OptionRange* range = rule ? option_range(rule->value) : nullptr;
  const auto problem =
      range_problem(range ? range->label : "The value", from_qt(tbox->text()), i1, i2);
  if (problem) {
    sv.host.message(*problem, MsgKind::Plain, sv.state.app_title);
    errobj = tbox;
  } else {
    errobj = nullptr;
  }
}

void Options::check_data() {
  const FieldRule* rule = rule_for(focus);
  const OptionRange* range = rule ? option_range(rule->value) : nullptr;
  if (!range) return;
  limits(focus, range->low, range->high);
}

void Options::check_all() {
  for (QLineEdit* field :
       {fulrvp, pcoxygen, so2gas, so2diesel, cngsulfur, Mintemp, Maxtemp, Avgtemp, Stage2}) {
    focus = field;
    check_data();
    if (errobj) return;
  }
  const double lo = value_of(Mintemp), hi = value_of(Maxtemp), avg = value_of(Avgtemp);
  if (lo > hi) {
    sv.host.message("Minimum temp (F) must not be greater than Maximum temp (F)", MsgKind::Plain,
                    sv.state.app_title);
    errobj = Maxtemp;
  } else {
    errobj = nullptr;
  }
  if (avg < lo || avg > hi) {
    sv.host.message("Average must be between Minimum and Maximum", MsgKind::Plain,
                    sv.state.app_title);
    errobj = Avgtemp;
  } else {
    errobj = nullptr;
  }
}

void Options::recheck() {
  check_all();
  if (!errobj) {
    finish();
    return;
  }
  // The field to correct, its text selected to be typed over.
  errobj->setFocus(Qt::OtherFocusReason);
  errobj->selectAll();
}

// Cancel commits nothing and leaves the flags as they were before this
// opening: an edit confirmed by an earlier OK stays confirmed.
void Options::cancel() {
  Scenario& s = sv.state;
  s.options_changed = flags_at_opening.options_changed;
  s.stage2_changed = flags_at_opening.stage2_changed;
  s.stage2_active = flags_at_opening.stage2_active;
  dismiss();
}

void Options::closing() {
  Scenario& s = sv.state;
  if (s.options_changed) {
    const auto fields = option_fields();
    const auto values = option_values();
    for (size_t i = 0; i < fields.size(); ++i) *values[i] = from_qt(fields[i]->text());
    s.altitudestr = altitude[1]->isChecked() ? "LOW" : "HIGH";
    sv.shell.show_status();
  }
  if (s.stage2_changed) s.stage2str = from_qt(Stage2->text());
}

bool Options::eventFilter(QObject* watched, QEvent* event) {
  const bool focus_event = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
  const FieldRule* rule = focus_event ? rule_for(watched) : nullptr;
  if (rule && event->type() == QEvent::FocusIn) {
    if (rule->current == Current::OnFocus) focus = static_cast<QLineEdit*>(watched);
  } else if (rule && event->type() == QEvent::FocusOut) {
    // Only a move of the input focus inside the dialog is a leaving of the
    // field; switching to another window is not. Nor is a move to OK, which
    // checks every field itself, or to Cancel, which keeps none: the message
    // would come twice, or for a value about to be thrown away.
    auto reason = static_cast<QFocusEvent*>(event)->reason();
    QWidget* to = QApplication::focusWidget();
    if (rule->validated_on_leaving && isVisible() && reason != Qt::ActiveWindowFocusReason &&
        reason != Qt::PopupFocusReason && to != Command1 && to != Command2)
      check_data();
  }
  return ScenarioDialog::eventFilter(watched, event);
}

}  // namespace cv
