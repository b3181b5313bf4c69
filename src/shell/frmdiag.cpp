#include "shell/frmdiag.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <string>

#include "base/errors.h"
#include "base/text.h"
#include "platform/fs.h"
#include "platform/line_io.h"
#include "platform/qt/qt_text.h"
#include "state/packets.h"
#include "state/scenario.h"

namespace cv {
namespace {

// The whole line is the header, in the case the writer writes it.
bool is_listed_packet(const std::string& line) {
  for (const Packet& p : packets)
    if (p.in_diagnostic && line == p.name) return true;
  return false;
}

}  // namespace

frmdiag::frmdiag(const Scenario& s, QWidget* parent) : SmallWindow(parent) {
  setObjectName("frmdiag");
  setWindowTitle("Diagnostic");
  Lstdiag = new QListWidget(this);
  Lstdiag->setObjectName("Lstdiag");
  Lstdiag->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  Command1 = make_ok_button();

  QScreen* screen = QGuiApplication::primaryScreen();
  QSize area = screen ? screen->geometry().size() : QSize(1024, 768);
  resize(area.width() * 8 / 10, area.height() * 8 / 10);
  place_controls();
  fill(s);
}

void frmdiag::resizeEvent(QResizeEvent* event) {
  SmallWindow::resizeEvent(event);
  place_controls();
}

// The list takes 0.9 of the window's width and height, centred
// horizontally; the OK button sits below it at its left edge.
void frmdiag::place_controls() {
  int list_width = width() * 9 / 10;
  int list_height = height() * 9 / 10;
  QSize button = Command1->sizeHint();
  int top = std::max(0, (height() - list_height - button.height() - 6) / 2);
  Lstdiag->setGeometry((width() - list_width) / 2, top, list_width, list_height);
  Command1->setGeometry(Lstdiag->x(), top + list_height + 6, std::max(button.width(), 80),
                        button.height());
}

void frmdiag::fill(const Scenario& s) {
  setWindowTitle(to_qt("Packets from " + s.opt_file));
  Lstdiag->clear();
  auto path = native_path(join_path(s.model_dir, s.opt_file));
  if (!path) return;
  // The reader of option files: only an ordinary file is read (a pipe would
  // never end, a device never run out), and only as far as its limits.
  LineReader in;
  if (in.open(*path) != 0) return;
  try {
    if (!in.next()) return;
    Lstdiag->addItem(to_qt(std::string(in.text())));
    while (in.next()) {
      std::string line(in.text());
      if (!is_listed_packet(line)) continue;
      Lstdiag->addItem(to_qt(line));
      an_option(in);
    }
  } catch (const HostError&) {
    // A read that fails leaves the list as far as it got.
  }
}

void frmdiag::an_option(LineReader& f1) {
  while (f1.next()) {
    std::string_view line = f1.text();
    if (contains(line, "/END/")) return;
    Lstdiag->addItem(to_qt(std::string(line)));
  }
}

}  // namespace cv
