// The About window: the program's name, version and a date text that dates
// the running program; F1 shows or hides the date.
#pragma once

#include "shell/small_window.h"

class QLabel;
class QPushButton;

namespace cv {

class Host;

class about : public SmallWindow {
  Q_OBJECT

 public:
  explicit about(Host& host, QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLabel* VerLbl = nullptr;
  QLabel* DateLbl = nullptr;
  QPushButton* Command1 = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// "Version " + major + "." + minor + "." + revision.
std::string version_text();
// The program file's full path (a path text), two blanks and the file's
// time of last change.
std::string program_date_text(Host& host, const std::string& program_path);

}  // namespace cv
