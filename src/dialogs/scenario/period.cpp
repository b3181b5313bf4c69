/*
 * Edits the scenario's period settings through working copies. opening() loads the copies and
 * selects the matching buttons; from then on a chosen button or a typed year updates its copy and
 * sets period_changed. The filling runs the same click handlers as the user's choices, so copies,
 * flag and enabled buttons stay in step. OK checks the year, stores the copies and calls finish,
 * whose closing() step stores the same values again. Cancel puts the flag back and leaves through
 * dismiss, which stores nothing.
 */
#include "dialogs/scenario/period.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/host.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/window_placement.h"
#include "state/field_values.h"
#include "state/scenario.h"

namespace cv {

namespace {

// The run time's number for a control array element that does not exist.
constexpr int no_such_element = 340;

// A caption's position is the number kept in the scenario, and periodenable tests these numbers (1
// Monthly, 2 Seasonal, and 0 for Typical day), so reordering a list changes what stored values
// mean.
const char* const period_captions[] = {"Annual", "Monthly", "Seasonal"};
const char* const ptype_captions[] = {"Typical day", "Period total"};
const char* const season_captions[] = {"Winter", "Spring", "Summer", "Autumn"};
const char* const month_captions[] = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};
const char* const week_captions[] = {"Weekday", "Weekend"};

}  // namespace

Periodfrm::Periodfrm(Services& services, QWidget* parent)
    : ScenarioDialog(services, "Periodfrm", "Period", parent) {
  build();
}

void Periodfrm::build() {
  auto* top = new QVBoxLayout(this);
  auto* row1 = new QHBoxLayout;
  row1->addWidget(option_group(this, "&Period", "thePeriod", period_captions, thePeriod, 3, 3));
  row1->addWidget(option_group(this, "&Type", "ptype", ptype_captions, ptype, 3, 2));
  row1->addWidget(option_group(this, "&Day", "aweek", week_captions, aweek, 3, 2));
  top->addLayout(row1);
  auto* row2 = new QHBoxLayout;
  row2->addWidget(option_group(this, "&Season", "aseason", season_captions, aseason, 4, 4));
  // Twelve months in 4 rows make three columns, January to April in the first; the stretch of 1
  // gives this frame the spare width.
  row2->addWidget(option_group(this, "&Month", "amonth", month_captions, amonth, 4, 12), 1);
  top->addLayout(row2);

  auto* label = new QLabel("&Year", this);
  Year = new QLineEdit(this);
  Year->setObjectName("Year");
  Year->setMaximumWidth(80);
  label->setBuddy(Year);
  cmdOK = push_button(this, "cmdOK", "OK");
  cmdCancel = push_button(this, "cmdCancel", "Cancel");
  QHBoxLayout* bottom = button_row({cmdOK, cmdCancel});
  // Placed ahead of the row's stretch, so the year stands at the left and the buttons stay at the
  // right.
  bottom->insertWidget(0, label);
  bottom->insertWidget(1, Year);
  top->addLayout(bottom);

  // Connected only now because option_group has to fill the button arrays first.
  on_select(thePeriod, this, [this](int i) { thePeriod_click(i); });
  on_select(ptype, this, [this](int i) { ptype_click(i); });
  on_select(aseason, this, [this](int i) { aseason_click(i); });
  on_select(amonth, this, [this](int i) { amonth_click(i); });
  on_select(aweek, this, [this](int i) { aweek_click(i); });
  connect(Year, &QLineEdit::textChanged, this, &Periodfrm::year_changed);
  connect(cmdOK, &QPushButton::clicked, this, &Periodfrm::ok_clicked);
  connect(cmdCancel, &QPushButton::clicked, this, &Periodfrm::cancel);
}

template <size_t N>
void Periodfrm::select(std::array<QRadioButton*, N>& group, int index,
                       void (Periodfrm::*click)(int)) {
  // The working copy keeps the number that was refused: a season of -1 selects nothing, and OK
  // writes -1 back unless a season is chosen.
  if (index < 0 || static_cast<size_t>(index) >= N) {
    sv.host.log_channel().write_line("*****************Period Error " +
                                     std::to_string(no_such_element) + " ");
    return;
  }
  {
    // With the signal blocked, the handler runs exactly once, through the call below, even when
    // the button was already checked and would not have toggled.
    QSignalBlocker block(group[static_cast<size_t>(index)]);
    group[static_cast<size_t>(index)]->setChecked(true);
  }
  (this->*click)(index);
}

void Periodfrm::opening() {
  const Scenario& s = sv.state;
  // The object is reused, so a Cancel from an earlier opening must not stop closing() from storing
  // this time.
  cancelled = false;
  // The selections below count as clicks and set the flag; Cancel puts back
  // what it was.
  period_changed_at_opening = s.period_changed;
  sv.host.log_channel().write_line("Entering Period form load");
  // All the copies are loaded before the first select, because thePeriod_click calls periodenable,
  // which also reads ptypeindex.
  periodindex = static_cast<short>(s.period_type);
  ptypeindex = static_cast<short>(s.sum_type);
  seasonindex = static_cast<short>(s.season_no);
  monthindex = static_cast<short>(s.month_no);
  weekindex = static_cast<short>(s.day_type);
  yearstr = s.episode_year;
  centre_window(this);
  select(thePeriod, periodindex, &Periodfrm::thePeriod_click);
  select(ptype, ptypeindex, &Periodfrm::ptype_click);
  select(aseason, seasonindex, &Periodfrm::aseason_click);
  select(amonth, monthindex, &Periodfrm::amonth_click);
  select(aweek, weekindex, &Periodfrm::aweek_click);
  {
    const QString text = to_qt(yearstr);
    QSignalBlocker block(Year);
    Year->setText(text);
  }
  // Called by hand since the signal was blocked; this way it runs once, also when the text is
  // unchanged.
  year_changed();
}

void Periodfrm::thePeriod_click(int i) {
  periodindex = static_cast<short>(i);
  sv.state.period_changed = true;
  periodenable();
}

void Periodfrm::ptype_click(int i) {
  ptypeindex = static_cast<short>(i);
  sv.state.period_changed = true;
  periodenable();
}

void Periodfrm::aseason_click(int i) {
  seasonindex = static_cast<short>(i);
  sv.state.period_changed = true;
}

void Periodfrm::amonth_click(int i) {
  monthindex = static_cast<short>(i);
  sv.state.period_changed = true;
}

void Periodfrm::aweek_click(int i) {
  weekindex = static_cast<short>(i);
  sv.state.period_changed = true;
}

void Periodfrm::year_changed() {
  sv.state.period_changed = true;
  yearstr = from_qt(Year->text());
}

void Periodfrm::periodenable() {
  // For Monthly with Typical day, months and day kinds are enabled and seasons disabled; Annual
  // disables both months and seasons. Disabled buttons keep their choice, and its index is still
  // stored. A period outside 0 to 2 leaves the buttons as they are.
  if (periodindex < 0 || periodindex > 2) return;
  for (QRadioButton* b : amonth) b->setEnabled(periodindex == 1);
  for (QRadioButton* b : aseason) b->setEnabled(periodindex == 2);
  for (QRadioButton* b : aweek) b->setEnabled(ptypeindex == 0);
}

void Periodfrm::update_globals() {
  Scenario& s = sv.state;
  s.period_type = periodindex;
  s.sum_type = ptypeindex;
  s.season_no = seasonindex;
  s.month_no = monthindex;
  s.day_type = weekindex;
  s.episode_year = yearstr;
}

bool Periodfrm::yearok() {
  const auto problem = year_problem(from_qt(Year->text()));
  if (!problem) return true;
  sv.host.message(*problem, MsgKind::Plain, sv.state.app_title);
  return false;
}

void Periodfrm::ok_clicked() {
  if (!yearok()) {
    // The year as typed stays, selected, to be corrected.
    Year->setFocus(Qt::OtherFocusReason);
    Year->selectAll();
    return;
  }
  update_globals();
  finish();
}

// Cancel stores nothing and leaves period_changed as it was before this
// opening (an earlier OK's edit stays confirmed).
void Periodfrm::cancel() {
  cancelled = true;
  // Restored before dismiss emits closed, so a slot on that signal already sees the old flag.
  sv.state.period_changed = period_changed_at_opening;
  dismiss();
}

void Periodfrm::closing() {
  if (!cancelled) update_globals();
}

}  // namespace cv
