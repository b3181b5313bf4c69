#include "dialogs/inputs/two_field_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"
#include "state/scenario.h"

namespace cv {
namespace {

const char* const dat_filter = "DatA (*.dat) | *.dat | All files (*.*) |  *.*";

PickSettings temporal_pick() {
  PickSettings p;
  p.title = "Select Allocation file";
  p.filter = dat_filter;
  p.subfolder = "SEASON";
  return p;
}

PickSettings output_pick(const char* filter) {
  PickSettings p;
  p.title = "Select Output file";
  p.filter = filter;
  p.in_out_data_dir = true;
  p.clear_file_name = true;
  return p;
}

const TwoFieldConfig temporal_config{
    {"frmtemporal", "Temporal Allocation", false, true, true, QPoint(96, 96)},
    {{{"txtSeason", "lblseason", "Seasonal File", run_file::seasonality, temporal_pick()},
      {"txtRegion", "lblRegion", "Region File", run_file::regions, temporal_pick()}}},
    " does not exist",
    "Calling Region will negate any changes"};

const TwoFieldConfig optout_config{
    {"frmoptout", "Optional Output", false, true, false, QPoint(128, 128)},
    {{{"txtqsf", "lblqsf", "QSF File", run_file::qsf3_ams,
       output_pick("QSF (*.qsf) | *.qsf | All files (*.*) |  *.*")},
      {"txtnet", "lblnet", "NET File", run_file::net_report,
       output_pick("NET (*.net) | *.net | All files (*.*) |  *.*")}}},
    nullptr,
    nullptr};

}  // namespace

TwoFieldDialog::TwoFieldDialog(Services& sv, FileChooser& chooser, const TwoFieldConfig& config,
                               QWidget* parent)
    : FileListDialog(sv, &chooser, config.pattern, parent), config_(config) {
  auto* grid = new QGridLayout;
  for (int i = 0; i < 2; ++i) {
    const TwoFieldRow& row = config_.rows[i];
    QLabel* label = make_label(row.label, row.caption);
    fields_[i] = make_field(row.field);
    label->setBuddy(fields_[i]);
    QPushButton* change = make_button("cmdChange" + QString::number(i), "<<Change");
    connect(change, &QPushButton::clicked, this, [this, i] { change_pressed(i); });
    grid->addWidget(label, 2 * i, 0, 1, 2);
    grid->addWidget(fields_[i], 2 * i + 1, 0);
    grid->addWidget(change, 2 * i + 1, 1);
  }
  auto* box = new QVBoxLayout(this);
  box->setSizeConstraint(QLayout::SetFixedSize);
  box->addLayout(grid);
  box->addSpacing(8);
  box->addLayout(make_leave_buttons({"CmdLeave", 1, true}));
}

void TwoFieldDialog::load_from_state() {
  for (int i = 0; i < 2; ++i)
    fields_[i]->setText(to_qt(sv.state.run_files[config_.rows[i].run_file]));
}

void TwoFieldDialog::change_pressed(int i) {
  auto path = pick(config_.rows[i].pick);
  if (!path) return;
  fields_[i]->setText(to_qt(*path));
  changed = true;
}

bool TwoFieldDialog::tests_pass() {
  if (!config_.missing_suffix) return true;
  for (QLineEdit* f : fields_)
    if (!exists_or_tell(from_qt(f->text()), config_.missing_suffix)) return false;
  return true;
}

void TwoFieldDialog::commit() {
  for (int i = 0; i < 2; ++i)
    sv.state.run_files[config_.rows[i].run_file] = from_qt(fields_[i]->text());
  if (config_.note && changed) note(config_.note);
}

frmtemporal::frmtemporal(Services& sv, FileChooser& chooser, QWidget* parent)
    : TwoFieldDialog(sv, chooser, temporal_config, parent) {}

frmoptout::frmoptout(Services& sv, FileChooser& chooser, QWidget* parent)
    : TwoFieldDialog(sv, chooser, optout_config, parent) {}

}  // namespace cv
