// The File Status window: the environment values and the current option,
// output and message files, in lower case, as they were when it opened.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "shell/small_window.h"

class QLabel;
class QPushButton;
class QAction;

namespace cv {

struct Scenario;

class Current : public SmallWindow {
  Q_OBJECT

 public:
  explicit Current(const Scenario& s, QWidget* parent = nullptr);

  QLabel* Modellbl = nullptr;
  QLabel* executlbl = nullptr;
  QLabel* inputoptlbl = nullptr;
  QLabel* datadirlbl = nullptr;
  QLabel* Accesslbl = nullptr;
  QLabel* Optionlbl = nullptr;
  QLabel* Outputlbl = nullptr;
  QLabel* Messagelbl = nullptr;
  QPushButton* Command1 = nullptr;
  QAction* mnudone = nullptr;

  // Called with the path text of the file whose line is double-clicked
  // (the option, output and message files).
  std::function<void(const std::string&)> open_file;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::map<QObject*, std::string> files_;
};

}  // namespace cv
