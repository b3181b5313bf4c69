// The Diagnostic window: the first line of the option file of that name in
// the model directory, and the lines of its region, file-list, period, run
// file and source category packets.
#pragma once

#include "shell/small_window.h"

class QListWidget;
class QPushButton;

namespace cv {

class LineReader;
struct Scenario;

class frmdiag : public SmallWindow {
  Q_OBJECT

 public:
  explicit frmdiag(const Scenario& s, QWidget* parent = nullptr);

  // Adds the lines of one packet from f1, up to the line that holds
  // "/END/" (not added) or the end of the file.
  void an_option(LineReader& f1);

  QListWidget* Lstdiag = nullptr;
  QPushButton* Command1 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fill(const Scenario& s);
  void place_controls();
};

}  // namespace cv
