#include "dialogs/scenario/period.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/scenario/scenario_dialog_rules.h"
#include "platform/host.h"
#include "platform/qt/qt_text.h"
#include "state/scenario.h"

namespace cv {

namespace {

// The run time's number for a control array element that does not exist.
constexpr int no_such_element = 340;

const char* const period_captions[] = {"Annual", "Monthly", "Seasonal"};
const char* const ptype_captions[] = {"Typical day", "Period total"};
const char* const season_captions[] = {"Winter", "Spring", "Summer", "Autumn"};
const char* const month_captions[] = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};
const char* const week_captions[] = {"Weekday", "Weekend"};

// A framed group of option buttons named name0, name1, ... laid out in
// columns rows high.
template <size_t N>
QGroupBox* make_group(QWidget* parent, const char* frame, const char* name,
                      const char* const (&captions)[N], std::array<QRadioButton*, N>& buttons,
                      int rows) {
  auto* box = new QGroupBox(frame, parent);
  box->setObjectName(QString("fra") + name);
  auto* grid = new QGridLayout(box);
  for (size_t i = 0; i < N; ++i) {
    buttons[i] = new QRadioButton(captions[i], box);
    buttons[i]->setObjectName(QString(name) + QString::number(i));
    grid->addWidget(buttons[i], static_cast<int>(i) % rows, static_cast<int>(i) / rows);
  }
  return box;
}

}  // namespace

Periodfrm::Periodfrm(Services& services, QWidget* parent) : QDialog(parent), sv(services) {
  setObjectName("Periodfrm");
  setWindowTitle("Period");
  setModal(false);
  build();
}

void Periodfrm::build() {
  auto* top = new QVBoxLayout(this);
  auto* row1 = new QHBoxLayout;
  row1->addWidget(make_group(this, "Period", "thePeriod", period_captions, thePeriod, 3));
  row1->addWidget(make_group(this, "Type", "ptype", ptype_captions, ptype, 3));
  row1->addWidget(make_group(this, "Day", "aweek", week_captions, aweek, 3));
  top->addLayout(row1);
  auto* row2 = new QHBoxLayout;
  row2->addWidget(make_group(this, "Season", "aseason", season_captions, aseason, 4));
  row2->addWidget(make_group(this, "Month", "amonth", month_captions, amonth, 4), 1);
  top->addLayout(row2);

  auto* bottom = new QHBoxLayout;
  auto* label = new QLabel("Year", this);
  Year = new QLineEdit(this);
  Year->setObjectName("Year");
  Year->setMaximumWidth(80);
  label->setBuddy(Year);
  bottom->addWidget(label);
  bottom->addWidget(Year);
  bottom->addStretch();
  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdCancel = new QPushButton("Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  bottom->addWidget(cmdOK);
  bottom->addWidget(cmdCancel);
  top->addLayout(bottom);

  auto wire = [this](auto& group, void (Periodfrm::*click)(int)) {
    for (size_t i = 0; i < group.size(); ++i)
      connect(group[i], &QRadioButton::toggled, this, [this, click, i](bool on) {
        if (on) (this->*click)(static_cast<int>(i));
      });
  };
  wire(thePeriod, &Periodfrm::thePeriod_click);
  wire(ptype, &Periodfrm::ptype_click);
  wire(aseason, &Periodfrm::aseason_click);
  wire(amonth, &Periodfrm::amonth_click);
  wire(aweek, &Periodfrm::aweek_click);
  connect(Year, &QLineEdit::textChanged, this, &Periodfrm::year_changed);
  connect(cmdOK, &QPushButton::clicked, this, &Periodfrm::ok_clicked);
  connect(cmdCancel, &QPushButton::clicked, this, &Periodfrm::cancel_clicked);
}

template <size_t N>
void Periodfrm::select(std::array<QRadioButton*, N>& group, int index,
                       void (Periodfrm::*click)(int)) {
  if (index < 0 || static_cast<size_t>(index) >= N) {
    sv.host.log_channel().write_line("*****************Period Error " +
                                     std::to_string(no_such_element) + " ");
    return;
  }
  {
    QSignalBlocker block(group[static_cast<size_t>(index)]);
    group[static_cast<size_t>(index)]->setChecked(true);
  }
  (this->*click)(index);
}

void Periodfrm::open_dialog() {
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  const Scenario& s = sv.state;
  cancelled = false;
  sv.host.log_channel().write_line("Entering Period form load");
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
  year_changed();
  show();
  raise();
  activateWindow();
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
  const std::string text = from_qt(Year->text());
  const auto y = year_value(text);
  if (y && year_in_range(*y)) return true;
  sv.host.message(text + " is outside allowed range 1970-2050", MsgKind::Plain, sv.state.app_title);
  return false;
}

void Periodfrm::ok_clicked() {
  if (!yearok()) return;
  update_globals();
  finish();
}

void Periodfrm::cancel_clicked() {
  cancelled = true;
  finish();
}

void Periodfrm::closing() {
  if (!cancelled) update_globals();
}

void Periodfrm::finish() {
  if (!isVisible()) return;
  closing();
  QDialog::done(QDialog::Rejected);
}

// Escape.
void Periodfrm::reject() {
  cancel_clicked();
}

// The window's close command keeps the edits without the year check.
void Periodfrm::closeEvent(QCloseEvent* event) {
  if (isVisible()) closing();
  event->accept();
}

}  // namespace cv
