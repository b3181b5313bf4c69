/*
 * Edits two run file paths side by side, with the rows of the config deciding which entries of
 * run_files they are. Loading copies the state into the fields, the buttons and typing change the
 * fields alone, and commit() copies both back.
 */
#include "dialogs/inputs/two_field_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "state/scenario.h"

namespace cv {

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
    // i is captured by value, as the loop variable is gone by the time of a click.
    connect(change, &QPushButton::clicked, this, [this, i] { change_pressed(i); });
    // Each pair takes two grid rows: for i = 1 the caption is in row 2, the field and its button
    // in row 3.
    grid->addWidget(label, 2 * i, 0, 1, 2);
    grid->addWidget(fields_[i], 2 * i + 1, 0);
    grid->addWidget(change, 2 * i + 1, 1);
  }
  lay_out(grid);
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
  // Stops at the first missing file, so at most one message appears per test.
  for (QLineEdit* f : fields_)
    if (!exists_or_tell(from_qt(f->text()), config_.missing_suffix)) return false;
  return true;
}

void TwoFieldDialog::commit() {
  for (int i = 0; i < 2; ++i)
    sv.state.run_files[config_.rows[i].run_file] = from_qt(fields_[i]->text());
  if (config_.note && changed) note(config_.note);
}

}  // namespace cv
