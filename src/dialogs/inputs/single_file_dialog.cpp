/*
 * Shows one path of the scenario's run_files in a text field and writes it back when OK finds that
 * the file exists. The path travels from the state to the field at loading, can be typed or chosen
 * there, and reaches the state again in ok_pressed().
 */
#include "dialogs/inputs/single_file_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"
#include "state/scenario.h"

namespace cv {

SingleFileDialog::SingleFileDialog(Services& sv, FileChooser* chooser,
                                   const SingleFileConfig& config, QWidget* parent)
    : FileListDialog(sv, chooser, config.pattern, parent), config_(config) {
  txtTech_ = make_field("txtTech");
  auto* row = new QHBoxLayout;
  row->addWidget(txtTech_);
  // change_pressed() dereferences config_.pick unchecked; that holds because its button is made
  // just when pick has a value.
  if (config_.pick) {
    QPushButton* change = make_button("Command1", "&Change...");
    connect(change, &QPushButton::clicked, this, [this] { change_pressed(); });
    row->addWidget(change);
  }
  // The single field says what file it names.
  auto* body = new QVBoxLayout;
  if (config_.label) {
    auto* label = new QLabel(config_.label, this);
    label->setObjectName("lblTech");
    label->setBuddy(txtTech_);
    body->addWidget(label);
  }
  body->addLayout(row);
  lay_out(body);
}

void SingleFileDialog::load_from_state() {
  txtTech_->setText(to_qt(sv.state.run_files[config_.run_file]));
}

void SingleFileDialog::change_pressed() {
  auto path = pick(*config_.pick);
  if (path) txtTech_->setText(to_qt(*path));
}

void SingleFileDialog::ok_pressed() {
  std::string& stored = sv.state.run_files[config_.run_file];
  if (!exists_or_tell(from_qt(txtTech_->text()), " does not exist")) {
    // A missing file puts the stored path back in the field and leaves the dialog open, with the
    // state untouched.
    txtTech_->setText(to_qt(stored));
    return;
  }
  stored = from_qt(txtTech_->text());
  cancelled = false;
  close_dialog();
}

}  // namespace cv
