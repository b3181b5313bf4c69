/*
 * Shows eight scenario values as labels in a small window. The texts and paths are taken once, in
 * the constructor, so later changes to the scenario do not appear in an open window. Labels that
 * stand for a file are entered in files_ and watched by this window's event filter, which hands
 * the stored path to open_file on a double-click.
 */
#include "shell/current.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "base/text.h"
#include "platform/qt/qt_text.h"
#include "state/scenario.h"

namespace cv {

Current::Current(const Scenario& s, QWidget* parent) : SmallWindow(parent) {
  setObjectName("Current");
  setWindowTitle("File Status");
  auto* layout = new QVBoxLayout(this);

  auto* bar = new QMenuBar(this);
  QMenu* done = bar->addMenu("Done");
  done->setObjectName("mnuDoneMenu");
  mnudone = done->addAction("Done");
  mnudone->setObjectName("mnudone");
  connect(mnudone, &QAction::triggered, this, &QWidget::close);
  layout->setMenuBar(bar);

  struct Row {
    // Address of the member pointer that the loop below fills with the new label.
    QLabel** label;
    const char* name;
    const char* caption;
    std::string value;
    std::string file;  // the file a double-click shows; empty for none
  };
  const std::string option = join_path(s.opt_dir, s.opt_file);
  const std::string output = join_path(s.out_data_dir, s.out_data_name);
  const std::string message = join_path(s.msg_file_dir, s.msg_file_name);
  // The input option row shows the bare name but opens it under model_dir; the last three rows
  // show and open the same joined path.
  const std::array<Row, 8> rows = {{
      {&Modellbl, "Modellbl", "Model Directory ", s.model_dir, ""},
      {&executlbl, "executlbl", "Model executable ", s.model_exe, ""},
      {&inputoptlbl, "inputoptlbl", "Input option file ", s.opt_file,
       join_path(s.model_dir, s.opt_file)},
      {&datadirlbl, "datadirlbl", "Data directory ", s.data_dir, ""},
      {&Accesslbl, "Accesslbl", "Access executable ", s.access_exe, ""},
      {&Optionlbl, "Optionlbl", "Option file ", option, option},
      {&Outputlbl, "Outputlbl", "Output file ", output, output},
      {&Messagelbl, "Messagelbl", "Message file ", message, message},
  }};
  for (const Row& row : rows) {
    // Only the shown text is lowered; row.file keeps its case, which matters on case-sensitive
    // file systems.
    auto* label = new QLabel(to_qt(row.caption + cv::lower(row.value)));
    label->setObjectName(row.name);
    // Without this, a value that looks like markup would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!row.file.empty()) {
      files_[label] = row.file;
      label->installEventFilter(this);
      label->setToolTip("Double-click to view the file");
    }
    layout->addWidget(label);
    *row.label = label;
  }

  Command1 = make_ok_button();
  layout->addWidget(Command1, 0, Qt::AlignHCenter);
  adjustSize();
}

bool Current::eventFilter(QObject* watched, QEvent* event) {
  // While open_file is unset, the double-click goes on to the label as usual.
  if (event->type() == QEvent::MouseButtonDblClick && open_file) {
    auto it = files_.find(watched);
    if (it != files_.end()) {
      // A copy, so the path stays valid whatever the callback does to files_.
      const std::string file = it->second;
      open_file(file);
      // Ends the event here, so the label does not also select the word under the mouse.
      return true;
    }
  }
  return SmallWindow::eventFilter(watched, event);
}

}  // namespace cv
