// Help > Help (F1): the user's guide, shown from the program's resources in
// a browser window of its own; links to other pages of the guide and its
// pictures are followed inside it, links to the web open in the desktop's
// browser.
#pragma once

#include <QWidget>

class QTextBrowser;
class QPushButton;

namespace cv {

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Where the guide lives in the resources.
  static const char* const guide_url;

  QTextBrowser* browser = nullptr;
  QPushButton* back_button = nullptr;
  QPushButton* close_button = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Follows a link of the guide (see the constructor).
  void follow(const QUrl& link);

  bool placed_ = false;
};

}  // namespace cv
