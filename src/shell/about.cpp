/*
 * Builds the About window as one centred column of logo, name, version, dated program path and OK
 * button, and composes the version and date texts. The constructor fills the labels once; F1 later
 * hides or shows the date line.
 */
#include "shell/about.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/fs.h"
#include "platform/host.h"
#include "platform/qt/qt_text.h"
#include "shell/logo.h"
#include "shell/version.h"

namespace cv {

std::string version_text() {
  return "Version " + std::to_string(version_major) + "." + std::to_string(version_minor) + "." +
         std::to_string(version_revision);
}

std::string program_date_text(Host& host, const std::string& program_path) {
  std::string text = program_path + "  ";
  // When the file cannot be looked up, the text stays the path and its two blanks.
  if (auto info = file_info(program_path)) text += host.format_time(info->modified);
  return text;
}

about::about(Host& host, QWidget* parent) : SmallWindow(parent) {
  setObjectName("about");
  setWindowTitle("About");
  auto* layout = new QVBoxLayout(this);

  auto* logo = new QLabel;
  logo->setPixmap(logo_pixmap());
  layout->addWidget(logo, 0, Qt::AlignHCenter);

  Label1 = new QLabel("Calvane Model Interface ");
  Label1->setObjectName("Label1");
  QFont big = Label1->font();
  big.setBold(true);
  // Relative to the label's own font: 10 points become 13.
  big.setPointSizeF(big.pointSizeF() * 1.3);
  Label1->setFont(big);
  layout->addWidget(Label1, 0, Qt::AlignHCenter);

  VerLbl = new QLabel(to_qt(version_text()));
  VerLbl->setObjectName("VerLbl");
  layout->addWidget(VerLbl, 0, Qt::AlignHCenter);

  // The program's native path (UTF-8) as a path text, like every path shown.
  std::string program = path_text(QCoreApplication::applicationFilePath().toStdString());
  DateLbl = new QLabel(to_qt(program_date_text(host, program)));
  DateLbl->setObjectName("DateLbl");
  // A QLabel otherwise guesses the format, and a path with markup characters in it could be shown
  // as rich text.
  DateLbl->setTextFormat(Qt::PlainText);
  layout->addWidget(DateLbl, 0, Qt::AlignHCenter);

  Command1 = make_ok_button();
  layout->addWidget(Command1, 0, Qt::AlignHCenter);
  adjustSize();
}

void about::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    // isHidden() tells the label's own state, so each F1 turns it round.
    DateLbl->setVisible(DateLbl->isHidden());
    event->accept();
    return;
  }
  SmallWindow::keyPressEvent(event);
}

}  // namespace cv
