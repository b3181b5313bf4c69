#include "dialogs/inputs/factor_dialog.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "platform/qt/qt_text.h"
#include "state/input_files.h"

namespace cv {
namespace {

// Caption controls and texts of the nine fields, by pollutant index. A
// caption's access key is the one of its pollutant's menu item.
struct FactorRow {
  const char* label;
  const char* caption;
  const char* menu;  // menu caption; without "&" it is the pollutant's name
};

const std::array<FactorRow, pollutant_count> factor_rows{{
    {"Label1", "&THC Exh", "&THC exhaust"},
    {"Label2", "&CO Exhaust", "&CO exhaust"},
    {"Label4", "&NOX Exh", "&NOX exhaust"},
    {"Label5", "&PM Exhaust", "&PM exhaust"},
    {"Label6", "&BSFC", "&BSFC"},
    {"Label8", "C&rankcase", "C&rankcase"},
    {"Label9", "Re&fueling", "Re&fueling"},
    {"Label10", "&Spillage", "&Spillage"},
    {"Label11", "&Diurnal", "&Diurnal"},
}};

}  // namespace

FactorDialog::FactorDialog(Services& sv, FileChooser& chooser, const FactorConfig& config,
                           QWidget* parent)
    : FileListDialog(sv, &chooser, config.pattern, parent), config_(config) {
  auto* bar = new QMenuBar(this);
  bar->setObjectName("menubar");
  QMenu* mnuadel = bar->addMenu("&Add/Change files");
  mnuadel->setObjectName("mnuadel");
  auto* grid = new QGridLayout;
  for (int k = 0; k < pollutant_count; ++k) {
    const FactorRow& row = factor_rows[k];
    QLabel* label = make_label(row.label, row.caption);
    df_emfac_[k] = make_field("df_emfac" + QString::number(k), 56);
    label->setBuddy(df_emfac_[k]);
    grid->addWidget(label, k, 0);
    grid->addWidget(df_emfac_[k], k, 1);
    connect(df_emfac_[k], &QLineEdit::textChanged, this, [this] { field_edited(); });
    // Enter in a field presses OK; OK is not the default button here.
    connect(df_emfac_[k], &QLineEdit::returnPressed, this, [this] { ok_pressed(); });
    mnuDF_[k] = mnuadel->addAction(row.menu);
    mnuDF_[k]->setObjectName("mnuDF" + QString::number(k));
    connect(mnuDF_[k], &QAction::triggered, this, [this, k] { pick_pollutant(k); });
  }
  lay_out(grid, bar);
}

void FactorDialog::load_from_state() {
  emfac_changed_at_opening_ = sv.state.emfac_changed;
  const FactorFiles& files = sv.state.*config_.files;
  for (int k = 0; k < pollutant_count; ++k) df_emfac_[k]->setText(to_qt(files[k]));
  field_edited();  // the filling counts as an edit
}

void FactorDialog::field_edited() {
  if (config_.edits_mark_emfac) sv.state.emfac_changed = true;
}

void FactorDialog::pick_pollutant(int k) {
  // The factor dialogs restore the current directory after a cancel too.
  auto path = pick({.title = "Select a " + strip_accelerator(from_qt(mnuDF_[k]->text())) + " file",
                    .filter = "All files (*.*)|*.*",
                    .subfolder = config_.subfolder,
                    .restore = RestoreDir::always});
  if (!path) return;
  df_emfac_[k]->setText(to_qt(*path));
  field_edited();
}

void FactorDialog::testexist() {
  ok_pressed();
}

bool FactorDialog::tests_pass() {
  for (QLineEdit* f : df_emfac_)
    if (!exists_or_tell(from_qt(f->text()), " does not exist")) return false;
  return true;
}

void FactorDialog::commit() {
  FactorFiles& files = sv.state.*config_.files;
  bool any = false;
  for (int k = 0; k < pollutant_count; ++k) {
    files[k] = from_qt(df_emfac_[k]->text());
    any = any || !files[k].empty();
  }
  if (config_.commit_sets_has_deter) sv.state.has_deter = any;
}

// Cancel stores nothing, and the edits it throws away (the filling at
// opening among them) leave emfac_changed as it was before this opening.
void FactorDialog::discard() {
  if (config_.edits_mark_emfac) sv.state.emfac_changed = emfac_changed_at_opening_;
}

}  // namespace cv
