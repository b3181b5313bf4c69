#include "shell/help_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/qt/window_placement.h"

static void init_help_resources() {
  Q_INIT_RESOURCE(help);
}

namespace cv {

const char* const HelpWindow::guide_url = "qrc:/help/user-guide.md";

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  init_help_resources();
  setObjectName("HelpWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("CV-GUI Help");

  browser = new QTextBrowser;
  browser->setObjectName("HelpText");
  browser->setOpenExternalLinks(true);
  browser->setSearchPaths({":/help"});
  browser->setSource(QUrl(guide_url), QTextDocument::MarkdownResource);

  back_button = new QPushButton("&Back");
  back_button->setObjectName("HelpBack");
  back_button->setEnabled(false);
  close_button = new QPushButton("&Close");
  close_button->setObjectName("HelpClose");
  connect(back_button, &QPushButton::clicked, browser, &QTextBrowser::backward);
  connect(browser, &QTextBrowser::backwardAvailable, back_button, &QPushButton::setEnabled);
  connect(close_button, &QPushButton::clicked, this, &QWidget::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back_button);
  buttons->addStretch();
  buttons->addWidget(close_button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(browser, 1);
  layout->addLayout(buttons);

  const QFontMetrics fm(font());
  resize(fm.averageCharWidth() * 110, fm.lineSpacing() * 40);
}

void HelpWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!placed_) {
    placed_ = true;
    centre_window(this);
  }
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace cv
