#include "shell/app_style.h"

#include <gtest/gtest.h>
#include <link.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <QStyleFactory>
#include <string>

namespace cv::test {
namespace {

// Whether any of Qt's image plugins is loaded in this process.
bool image_plugin_loaded() {
  bool found = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name &&
            std::string(info->dlpi_name).find("/imageformats/") != std::string::npos)
          *static_cast<bool*>(data) = true;
        return 0;
      },
      &found);
  return found;
}

// A main window too narrow for its menus, so the menu bar shows its
// overflow button, as drawn.
QImage narrow_window(QMainWindow& window) {
  for (const char* title : {"&File", "&Scenario", "&Model", "&Advanced options", "&Batch"})
    window.menuBar()->addMenu(title)->addAction("Item");
  window.resize(160, 120);
  window.show();
  QApplication::processEvents();
  return window.grab().toImage();
}

// The style restored when the test ends, for the tests after it.
struct StyleRestorer {
  QString name = QApplication::style()->name();
  ~StyleRestorer() { QApplication::setStyle(QStyleFactory::create(name)); }
};

TEST(ApplicationStyle, DrawsAsTheStyleItWrapsAndMakesNoIconWithTheMenuBar) {
  StyleRestorer restore;
  const bool loaded_before = image_plugin_loaded();
  use_application_style();
  QImage drawn;
  {
    QMainWindow window;
    window.menuBar();
    if (!loaded_before) {
      EXPECT_FALSE(image_plugin_loaded()) << "the menu bar read its icon when it was made";
    }
    drawn = narrow_window(window);
  }

  // Each size, scale and mode of the overflow icons is the wrapped style's.
  std::unique_ptr<QStyle> wrapped(QStyleFactory::create(restore.name));
  for (const auto which :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    const QIcon deferred = QApplication::style()->standardIcon(which);
    const QIcon own = wrapped->standardIcon(which);
    EXPECT_EQ(deferred.availableSizes(), own.availableSizes());
    for (const int size : {8, 16, 24, 32})
      for (const qreal scale : {1.0, 1.5, 2.0})
        for (const auto mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
          EXPECT_EQ(deferred.pixmap(QSize(size, size), scale, mode).toImage(),
                    own.pixmap(QSize(size, size), scale, mode).toImage())
              << which << " " << size << " at " << scale << " mode " << mode;
  }

  QApplication::setStyle(QStyleFactory::create(restore.name));
  QMainWindow plain;
  EXPECT_EQ(narrow_window(plain), drawn) << "the window looks as under the style itself";
}

}  // namespace
}  // namespace cv::test
