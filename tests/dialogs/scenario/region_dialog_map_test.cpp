// The Region dialog's map: it draws the working selection, a click on a
// state picks it in States and one on a county picks it in Counties, as a
// click on their lines does, and a double click adds, as a double click on
// a line does. The keyboard never reaches the map.
#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/map/map_panel.h"
#include "dialogs/map/map_source.h"
#include "dialogs/map/us_map_view.h"
#include "dialogs/scenario/region.h"
#include "scenario_fixture.h"
#include "state/lookup_queries.h"
#include "support/map_points.h"

namespace cv::test {
namespace {

const State test_states[] = {{"01", "Alabama", "AL"},
                             {"06", "California", "CA"},
                             {"32", "Nevada", "NV"},
                             {"48", "Texas", "TX"}};

class RegionMapTest : public ScenarioTest {
 protected:
  RegionMapTest() {
    for (const State& row : test_states)
      state.state_table.add(std::make_shared<State>(row), row.code);
    db.on(county_query("06000"), {},
          {{"COUNTY", "FIPS"},
           {{"Alameda County", "06001"},
            {"Los Angeles County", "06037"},
            {"Orange County", "06059"}}});
    db.on(county_query("32000"), {}, {{"COUNTY", "FIPS"}, {{"Clark County", "32003"}}});
  }

  void open_at(int level) {
    state.region_level = level;
    open_window(dlg);
    ASSERT_TRUE(view().ensure_loaded()) << MapSource::instance().error();
  }
  UsMapView& view() { return *dlg.map->view; }

  QPoint centre_of(const std::string& code) {
    const UsMap& map = MapSource::instance().get()->map;
    const MapOutline* o = code.size() == 2 ? map.state(code) : map.county(code);
    EXPECT_NE(o, nullptr) << code;
    const MapPoint p = interior_point(*o);
    return view().widget_point(p.x, p.y).toPoint();
  }
  void click_map(const std::string& code) {
    QTest::mouseClick(&view(), Qt::LeftButton, {}, centre_of(code));
  }
  void double_click_map(const std::string& code) {
    const QPoint at = centre_of(code);
    QTest::mouseClick(&view(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(&view(), Qt::LeftButton, {}, at);
  }
  std::string current_line(const QListWidget* list) const {
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? from_qt(item->text()) : std::string("(none)");
  }

  Region dlg{sv};
};

TEST_F(RegionMapTest, ACountyClickPicksItsStateThenTheCounty) {
  open_at(2);
  click_map("06037");
  EXPECT_EQ(current_line(dlg.States), "California");
  EXPECT_EQ(lines_of(dlg.Counties),
            (std::vector<std::string>{"Alameda County", "Los Angeles County", "Orange County"}));
  EXPECT_EQ(current_line(dlg.Counties), "Los Angeles County");
  EXPECT_FALSE(state.state_picked);
  ASSERT_EQ(db.queries.size(), 1u);

  // Another county of the state listed: no new query.
  click_map("06059");
  EXPECT_EQ(current_line(dlg.Counties), "Orange County");
  EXPECT_EQ(db.queries.size(), 1u);
  EXPECT_TRUE(state.regions_work.empty());
}

TEST_F(RegionMapTest, ADoubleClickAddsAsADoubleClickOnTheLineDoes) {
  open_at(2);
  double_click_map("06037");
  EXPECT_EQ(lines_of(dlg.Regselect), std::vector<std::string>{"Los Angeles County CA"});
  double_click_map("32003");
  EXPECT_EQ(lines_of(dlg.Regselect),
            (std::vector<std::string>{"Los Angeles County CA", "Clark County NV"}));
  // The map draws the working selection.
  const UsMap& map = MapSource::instance().get()->map;
  std::vector<std::string> drawn;
  for (int c : view().paint_plan().counties) drawn.push_back(map.counties()[size_t(c)].code);
  EXPECT_EQ(drawn, (std::vector<std::string>{"06037", "32003"}));
  // Twice: refused as Add refuses it.
  double_click_map("32003");
  EXPECT_EQ(messages(), std::vector<std::string>{"Clark County already selected"});
}

TEST_F(RegionMapTest, AtStateLevelAClickPicksTheState) {
  open_at(1);
  click_map("32003");
  EXPECT_EQ(current_line(dlg.States), "Nevada");
  EXPECT_TRUE(state.state_picked);
  EXPECT_TRUE(db.queries.empty());
  double_click_map("06");
  EXPECT_EQ(lines_of(dlg.Regselect), std::vector<std::string>{"California"});
  EXPECT_EQ(view().paint_plan().states.size(), 1u);
  // A click on the line already picked is a pick again.
  click_map("06037");
  EXPECT_EQ(current_line(dlg.States), "California");
}

TEST_F(RegionMapTest, AStateOutsideTheStateTableChangesNothing) {
  open_at(2);
  click_map("41");  // Oregon: not in this dialog's table
  EXPECT_EQ(current_line(dlg.States), "(none)");
  EXPECT_TRUE(db.queries.empty());
  double_click_map("41");
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(state.regions_work.empty());
}

TEST_F(RegionMapTest, TheMapFollowsTheWorkingListAndCancel) {
  open_at(1);
  double_click_map("06");
  EXPECT_EQ(view().level(), 1);
  EXPECT_EQ(view().paint_plan().states.size(), 1u);
  click(dlg.optreg[3]);
  EXPECT_TRUE(view().paint_plan().nation);
  click(dlg.Command2);  // Cancel: back to the list of the opening, empty
  open_window(dlg);
  EXPECT_EQ(view().level(), 1);
  EXPECT_TRUE(view().paint_plan().states.empty());
  click(dlg.Command2);
}

TEST_F(RegionMapTest, TheKeyboardNeverReachesTheMap) {
  open_at(2);
  QWidget* first = dlg.optreg[3];
  QWidget* w = first;
  do {
    if (w->focusPolicy() & Qt::TabFocus) {
      EXPECT_FALSE(w == dlg.map || dlg.map->isAncestorOf(w)) << w->objectName().toStdString();
    }
    w = w->nextInFocusChain();
  } while (w != first);
  click_map("06037");
  EXPECT_NE(QApplication::focusWidget(), &view());
}

}  // namespace
}  // namespace cv::test

namespace cv::test {
namespace {

// With its map and a line about what cannot be drawn, the dialog still
// fits the smallest screen it is used on (800 x 600, less a taskbar and the
// window frame): the lists keep their size, nothing overlaps.
TEST_F(RegionMapTest, FitsASmallScreen) {
  for (const char* code : {"06037", "46113", "51515", "02270"}) {
    auto entry = std::make_shared<RegionCls>(
        RegionCls{code, "A County Of Some Length", "State", "ST", false});
    state.regions.add(entry, code);
  }
  copy_region_list(state.regions, state.regions_work);
  open_at(2);
  ASSERT_FALSE(dlg.map->note_text().isEmpty());
  const QSize least = dlg.minimumSizeHint();
  EXPECT_LE(least.width(), 780) << least.width();
  EXPECT_LE(least.height(), 540) << least.height();
  dlg.resize(784, 552);
  QApplication::processEvents();
  auto bottom_of = [&](QWidget* w) { return w->mapTo(&dlg, QPoint(0, w->height())).y(); };
  const int map_top = dlg.map->mapTo(&dlg, QPoint(0, 0)).y();
  for (QWidget* w : {static_cast<QWidget*>(dlg.States), static_cast<QWidget*>(dlg.Counties),
                     static_cast<QWidget*>(dlg.Regselect), static_cast<QWidget*>(dlg.Command1)}) {
    EXPECT_LE(bottom_of(w), map_top) << w->objectName().toStdString();
    EXPECT_GE(w->height(), w->minimumHeight()) << w->objectName().toStdString();
  }
  EXPECT_LE(bottom_of(dlg.map), dlg.height());
  // Centred on the screen, the whole window on it.
  const QRect screen = dlg.screen()->geometry();
  EXPECT_TRUE(screen.contains(dlg.geometry())) << dlg.geometry().x() << "," << dlg.geometry().y();
}

}  // namespace
}  // namespace cv::test
