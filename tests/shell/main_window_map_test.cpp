// The main window's map: it shows the region read from the option file and
// follows the Region dialog's OK and Cancel; hovering names what is under
// the pointer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <string>
#include <vector>

#include "dialogs/map/map_panel.h"
#include "dialogs/map/map_source.h"
#include "dialogs/map/us_map_view.h"
#include "dialogs/scenario/region.h"
#include "shell/cv_gui.h"
#include "support/gui/shell_env.h"
#include "support/map_points.h"

namespace cv::test {
namespace {

class MainWindowMapTest : public ShellTest {
 protected:
  CVGui& start_shown() {
    env.write_ini();
    CVGui& w = start();
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The map follows the window's first frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.region_map->isVisible(); }));
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(view().ensure_loaded()) << MapSource::instance().error();
    return w;
  }
  UsMapView& view() { return *window().region_map->view; }
  std::vector<std::string> filled_states() {
    const UsMap& map = MapSource::instance().get()->map;
    std::vector<std::string> codes;
    for (int s : view().paint_plan().states) codes.push_back(map.states()[size_t(s)].code);
    return codes;
  }
  // Opens Scenario > Region with the menu's keys, as the user does.
  Region& open_region() {
    QApplication::setActiveWindow(&window());  // back from the dialog
    QTest::keyClick(&window(), Qt::Key_S, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NE(menu, nullptr);
    if (menu) QTest::keyClick(menu, Qt::Key_R);
    Region* dlg = window().region_dialog();
    EXPECT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg && dlg->isVisible());
    if (dlg) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
      QApplication::setActiveWindow(dlg);
    }
    return *dlg;
  }
  void add_state(Region& dlg, int row) {
    QListWidgetItem* item = dlg.States->item(row);
    dlg.States->scrollToItem(item);
    const QPoint at = dlg.States->visualItemRect(item).center();
    QTest::mouseClick(dlg.States->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(dlg.AddSel, Qt::LeftButton);
  }
};

TEST_F(MainWindowMapTest, ShowsTheRegionReadAndFollowsRegionOkAndCancel) {
  start_shown();
  // The installation's option file is at US TOTAL.
  EXPECT_EQ(view().level(), 3);
  EXPECT_TRUE(view().paint_plan().nation);

  Region& dlg = open_region();
  QTest::mouseClick(dlg.optreg[1], Qt::LeftButton, {}, QPoint(8, dlg.optreg[1]->height() / 2));
  add_state(dlg, 4);                        // California
  EXPECT_TRUE(view().paint_plan().nation);  // the main map shows the committed region
  QTest::mouseClick(dlg.Command1, Qt::LeftButton);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(view().level(), 1);
  EXPECT_EQ(filled_states(), std::vector<std::string>{"06"});

  Region& again = open_region();
  add_state(again, 27);                     // Nevada
  QTest::keyClick(&again, Qt::Key_Escape);  // Cancel
  EXPECT_FALSE(again.isVisible());
  EXPECT_EQ(filled_states(), std::vector<std::string>{"06"});
}

// The window's first frame comes without the map, which keeps its room
// there; the map is shown as soon as that frame is on the screen.
TEST_F(MainWindowMapTest, TheMapFollowsTheFirstFrameInTheRoomItKeeps) {
  env.write_ini();
  CVGui& w = start();
  ASSERT_TRUE(w.isVisible());
  EXPECT_TRUE(w.region_map->isHidden());
  const QRect room = w.region_map->geometry();
  EXPECT_GT(room.height(), w.height() / 3) << "the hidden map keeps its room in the layout";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.region_map->isVisible(); }));
  EXPECT_EQ(w.region_map->geometry(), room);
  EXPECT_TRUE(view().ensure_loaded()) << MapSource::instance().error();
  EXPECT_EQ(view().level(), 3);
}

TEST_F(MainWindowMapTest, HoverNamesTheStateUnderThePointer) {
  start_shown();
  const UsMap& map = MapSource::instance().get()->map;
  const MapPoint p = interior_point(*map.state("48"));
  QTest::mouseMove(&view(), view().widget_point(p.x, p.y).toPoint());
  EXPECT_EQ(window().region_map->hover->text().toStdString(), "Texas (48000)");
}

}  // namespace
}  // namespace cv::test
