#include "shell/current.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "platform/qt/qt_text.h"
#include "state/scenario.h"
#include "base/text.h"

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
    QLabel** label;
    const char* name;
    const char* caption;
    std::string value;
  };
  const std::array<Row, 8> rows = {{
      {&Modellbl, "Modellbl", "Model Directory ", s.model_dir},
      {&executlbl, "executlbl", "Model executable ", s.model_exe},
      {&inputoptlbl, "inputoptlbl", "Input option file ", s.opt_file},
      {&datadirlbl, "datadirlbl", "Data directory ", s.data_dir},
      {&Accesslbl, "Accesslbl", "Access executable ", s.access_exe},
      {&Optionlbl, "Optionlbl", "Option file ", join_path(s.opt_dir, s.opt_file)},
      {&Outputlbl, "Outputlbl", "Output file ", join_path(s.out_data_dir, s.out_data_name)},
      {&Messagelbl, "Messagelbl", "Message file ", join_path(s.msg_file_dir, s.msg_file_name)},
  }};
  for (const Row& row : rows) {
    auto* label = new QLabel(to_qt(row.caption + cv::lower(row.value)));
    label->setObjectName(row.name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    *row.label = label;
  }

  Command1 = make_ok_button();
  layout->addWidget(Command1, 0, Qt::AlignHCenter);
  adjustSize();
}

}  // namespace cv
