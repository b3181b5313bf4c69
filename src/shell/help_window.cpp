#include "shell/help_window.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/qt/window_placement.h"

static void init_help_resources() {
  Q_INIT_RESOURCE(help);
}

namespace cv {

const char* const HelpWindow::guide_url = "qrc:/help/user-guide.md";

namespace {

// The name a heading goes by in the guide's own links ("#the-region-map"),
// as web pages of Markdown name it: lower case, blanks as dashes, other
// punctuation dropped.
QString heading_anchor(const QString& heading) {
  QString anchor;
  for (const QChar c : heading.toLower()) {
    if (c.isLetterOrNumber() || c == '-' || c == '_')
      anchor += c;
    else if (c == ' ')
      anchor += '-';
  }
  return anchor;
}

// The Markdown reader gives headings no names: each gets its own, so the
// contents' links lead to their sections.
void name_headings(QTextDocument* document) {
  for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
    if (b.blockFormat().headingLevel() == 0 || b.length() <= 1) continue;
    QTextCursor heading(b);
    heading.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    QTextCharFormat named;
    named.setAnchor(true);
    named.setAnchorNames({heading_anchor(b.text())});
    heading.mergeCharFormat(named);
  }
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  init_help_resources();
  setObjectName("HelpWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("CV-GUI Help");

  browser = new QTextBrowser;
  browser->setObjectName("HelpText");
  // Links are followed here: one into the guide moves to its section, one
  // to another page of the program's help opens it as Markdown, one to the
  // web opens in the desktop's browser. (Left to itself the browser would
  // show the guide reloaded for a section link, as plain text.)
  browser->setOpenLinks(false);
  connect(browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { follow(url); });
  browser->setSearchPaths({":/help"});
  connect(browser, &QTextBrowser::sourceChanged, this,
          [this] { name_headings(browser->document()); });
  browser->setSource(QUrl(guide_url), QTextDocument::MarkdownResource);
  name_headings(browser->document());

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

void HelpWindow::follow(const QUrl& link) {
  const QUrl target = browser->source().resolved(link);
  if (target.scheme() != "qrc") {
    QDesktopServices::openUrl(target);
    return;
  }
  QUrl page = target;
  page.setFragment(QString());
  QUrl shown = browser->source();
  shown.setFragment(QString());
  if (page != shown) browser->setSource(page, QTextDocument::MarkdownResource);
  if (target.hasFragment()) browser->scrollToAnchor(target.fragment());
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
