// The region map as a widget: what it fills at each level (read from the
// pixels it draws), what hovering names, the line about what cannot be
// drawn, and saving the map from its context menu.
#include "dialogs/map/us_map_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/map/map_panel.h"
#include "dialogs/map/map_source.h"
#include "support/map_points.h"
#include "support/recording_host.h"
#include "support/scripted_chooser.h"

namespace cv::test {
namespace {

const RegionEntry california{"06000", "*****", "California", "CA", true};
const RegionEntry nevada{"32000", "*****", "Nevada", "NV", true};
const RegionEntry los_angeles{"06037", "Los Angeles County", "California", "CA", false};
const RegionEntry shannon{"46113", "Shannon County", "South Dakota", "SD", false};

class MapViewTest : public ::testing::Test {
 protected:
  MapViewTest() {
    panel.resize(975, 640);
    panel.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_TRUE(view().ensure_loaded()) << MapSource::instance().error();
  }

  UsMapView& view() { return *panel.view; }
  const UsMap& map() { return MapSource::instance().get()->map; }

  // Where the middle of a county (5 digits) or state (2 digits) is drawn.
  QPoint centre_of(const std::string& code) {
    const MapOutline* o = code.size() == 2 ? map().state(code) : map().county(code);
    EXPECT_NE(o, nullptr) << code;
    const MapPoint p = interior_point(*o);
    return view().widget_point(p.x, p.y).toPoint();
  }

  RecordingHost host;
  MapPanel panel{host};
};

// ------------------------------------------------------------ the fill

struct FillCase {
  const char* name;
  int level;
  std::vector<RegionEntry> entries;
  std::string selected;    // a county or state drawn as selected
  std::string unselected;  // one drawn as land ("" for the water off the coast)
};

class MapFillTest : public MapViewTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(MapFillTest, TheSelectedOutlineHasTheSelectionColourAndItsNeighbourNot) {
  const FillCase& c = GetParam();
  panel.show_region(c.level, region_list_of(c.entries));
  const QImage shot = view().grab().toImage();
  const MapColours colours = MapColours::for_palette(view().palette());
  auto is_selection = [&](QColor px) { return px == colours.fill || px == colours.hatch; };

  const QPoint in = centre_of(c.selected);
  EXPECT_TRUE(is_selection(shot.pixelColor(in))) << shot.pixelColor(in).name().toStdString();
  if (c.unselected.empty()) {
    EXPECT_EQ(shot.pixelColor(2, 2), colours.water);
  } else {
    const QPoint out = centre_of(c.unselected);
    EXPECT_EQ(shot.pixelColor(out), colours.land) << shot.pixelColor(out).name().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, MapFillTest,
    ::testing::Values(FillCase{"UsTotal", 3, {}, "06037", ""},
                      FillCase{"FiftyStates", 0, {}, "15001", ""},
                      FillCase{"State", 1, {california}, "06037", "32003"},
                      FillCase{"StateNeighbour", 1, {california}, "06", "32"},
                      FillCase{"County", 2, {los_angeles}, "06037", "06029"},
                      FillCase{"CountyWholeState", 2, {nevada, los_angeles}, "32003", "49"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapViewTest, ASelectedCountyIsHatchedNotOnlyColoured) {
  panel.show_region(2, region_list_of({los_angeles}));
  const QImage shot = view().grab().toImage();
  const MapColours colours = MapColours::for_palette(view().palette());
  const QPoint in = centre_of("06037");
  int fill = 0, hatch = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) {
      const QColor px = shot.pixelColor(in + QPoint(dx, dy));
      fill += px == colours.fill;
      hatch += px == colours.hatch;
    }
  EXPECT_GT(fill, 0);
  EXPECT_GT(hatch, 0);
}

// The map keeps its lines in the pixels of its size: after a resize, a
// change of colours and a change of region it is drawn anew at the size,
// in the colours and with the region it has then.
TEST_F(MapViewTest, ResizePaletteAndRegionChangesAreDrawnAnew) {
  auto selected_at = [&](const std::string& code) {
    const QImage shot = view().grab().toImage();
    const MapColours colours = MapColours::for_palette(view().palette());
    const QColor px = shot.pixelColor(centre_of(code));
    return px == colours.fill || px == colours.hatch;
  };
  panel.show_region(2, region_list_of({los_angeles}));
  EXPECT_TRUE(selected_at("06037"));
  EXPECT_FALSE(selected_at("32003"));

  panel.resize(640, 420);
  QApplication::processEvents();
  EXPECT_TRUE(selected_at("06037"));
  panel.show_region(1, region_list_of({nevada}));
  EXPECT_TRUE(selected_at("32003"));
  EXPECT_FALSE(selected_at("06037"));

  QPalette dark = view().palette();
  dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  view().setPalette(dark);
  const MapColours colours = MapColours::for_palette(dark);
  const QImage shot = view().grab().toImage();
  EXPECT_EQ(shot.pixelColor(2, 2), colours.water);
  EXPECT_EQ(shot.pixelColor(centre_of("06037")), colours.land);
  EXPECT_TRUE(selected_at("32003"));
}

// A region given while the map is hidden (a dialog filled before it opens)
// is drawn and named on the line once the map is shown, without anything
// asking for it; the last of several regions given is the one drawn, and a
// picture taken of the hidden map has it too.
TEST_F(MapViewTest, ARegionGivenWhileHiddenIsDrawnOnceShown) {
  const MapColours colours = MapColours::for_palette(view().palette());
  auto selected_in = [&](const QImage& shot, const std::string& code) {
    const QColor px = shot.pixelColor(centre_of(code));
    return px == colours.fill || px == colours.hatch;
  };
  panel.hide();
  panel.show_region(1, region_list_of({nevada}));
  panel.show_region(2, region_list_of({los_angeles, shannon}));
  const QImage hidden = view().grab().toImage();
  EXPECT_TRUE(selected_in(hidden, "06037"));
  EXPECT_FALSE(selected_in(hidden, "32003"));

  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  QApplication::processEvents();
  EXPECT_EQ(panel.note->text().toStdString(),
            "1 selected county is not on the map: Shannon County SD (46113)");
  const QImage shown = view().grab().toImage();
  EXPECT_TRUE(selected_in(shown, "06037"));
  EXPECT_FALSE(selected_in(shown, "32003"));
  EXPECT_FALSE(selected_in(shown, "06059"));
}

TEST(MapColours, DarkDesktopsGetTheirOwnColours) {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  QPalette light;
  light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
  const MapColours d = MapColours::for_palette(dark), l = MapColours::for_palette(light);
  EXPECT_LT(d.land.lightness(), 128);
  EXPECT_GT(l.land.lightness(), 128);
  // On both, the selection differs from the land in lightness, not only in hue.
  EXPECT_GT(std::abs(d.fill.lightness() - d.land.lightness()), 60);
  EXPECT_GT(std::abs(l.fill.lightness() - l.land.lightness()), 60);
}

// ------------------------------------------------------ hover and note

TEST_F(MapViewTest, HoverNamesTheCountyOrStateUnderThePointer) {
  panel.show_region(2, region_list_of({los_angeles}));
  QTest::mouseMove(&view(), centre_of("06037"));
  EXPECT_EQ(view().hover_text().toStdString(), "Los Angeles, California (06037)");
  EXPECT_EQ(panel.hover->text().toStdString(), "Los Angeles, California (06037)");
  QTest::mouseMove(&view(), centre_of("51540"));  // inside Albemarle's hole
  EXPECT_EQ(panel.hover->text().toStdString(), "Charlottesville, Virginia (51540)");

  panel.show_region(1, region_list_of({california}));
  QTest::mouseMove(&view(), centre_of("32003"));
  EXPECT_EQ(panel.hover->text().toStdString(), "Nevada (32000)");
  QTest::mouseMove(&view(), QPoint(2, 2));
  EXPECT_EQ(panel.hover->text().toStdString(), "");
}

TEST_F(MapViewTest, TheLineUnderTheMapNamesWhatCannotBeDrawn) {
  panel.show_region(2, region_list_of({los_angeles, shannon}));
  EXPECT_EQ(panel.note_text().toStdString(),
            "1 selected county is not on the map: Shannon County SD (46113)");
  EXPECT_EQ(panel.note->text(), panel.note_text());  // it fits the line
  // Too long for a narrow map: shortened on the line, whole in the tool tip.
  panel.resize(300, 240);
  QApplication::processEvents();
  EXPECT_TRUE(panel.note->text().endsWith(QChar(0x2026))) << panel.note->text().toStdString();
  EXPECT_EQ(panel.note->toolTip(), panel.note_text());
  panel.show_region(2, region_list_of({los_angeles}));
  EXPECT_EQ(panel.note_text().toStdString(), "");
}

TEST_F(MapViewTest, ClicksReportTheCountyAndItsState) {
  std::vector<std::string> picked, doubled;
  QObject::connect(&view(), &UsMapView::picked, [&](const QString& c, const QString& s) {
    picked.push_back(c.toStdString() + "/" + s.toStdString());
  });
  QObject::connect(&view(), &UsMapView::double_picked, [&](const QString& c, const QString& s) {
    doubled.push_back(c.toStdString() + "/" + s.toStdString());
  });
  QTest::mouseClick(&view(), Qt::LeftButton, {}, centre_of("06037"));
  QTest::mouseDClick(&view(), Qt::LeftButton, {}, centre_of("32003"));
  QTest::mouseClick(&view(), Qt::LeftButton, {}, QPoint(2, 2));  // the sea: nothing
  EXPECT_EQ(picked, std::vector<std::string>{"06037/06"});
  EXPECT_EQ(doubled, std::vector<std::string>{"32003/32"});
}

// ---------------------------------------------------------------- Save

// A scripted chooser that leaves what it was shown with in the test when
// the command that made it is done with it.
class KeptChooser : public ScriptedChooser {
 public:
  explicit KeptChooser(std::vector<ChooserShow>& out) : out_(out) {}
  ~KeptChooser() override { out_ = shows; }

 private:
  std::vector<ChooserShow>& out_;
};

class MapSaveTest : public MapViewTest {
 protected:
  MapSaveTest() {
    view().set_chooser_factory([this](QWidget*) -> std::unique_ptr<FileChooser> {
      auto c = std::make_unique<KeptChooser>(shows);
      c->script = script;
      return c;
    });
    panel.show_region(2, region_list_of({los_angeles}));
  }

  // Opens the map's context menu as a right click does and chooses the
  // item of the access key.
  void choose_from_menu(Qt::Key key) {
    bool chosen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        poll.stop();
        chosen = true;
        QTest::keyClick(menu, key);
      }
    });
    poll.start(10);
    const QPoint at = centre_of("06037");
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view().mapToGlobal(at));
    QApplication::sendEvent(&view(), &event);
    EXPECT_TRUE(chosen);
  }

  std::string path(const char* name) const { return dir.path().toStdString() + "/" + name; }

  QTemporaryDir dir;
  std::deque<std::optional<std::string>> script;
  std::vector<ChooserShow> shows;
};

TEST_F(MapSaveTest, PngFromTheContextMenu) {
  script = {path("region.png")};
  choose_from_menu(Qt::Key_P);
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_TRUE(shows[0].save);
  EXPECT_EQ(shows[0].filter, "PNG image (*.png)|*.png");
  EXPECT_EQ(shows[0].file_name, "region-map.png");
  EXPECT_TRUE(host.messages.empty());
  QImage png(QString::fromStdString(path("region.png")));
  ASSERT_FALSE(png.isNull());
  EXPECT_GT(png.width(), 1900);
  // The saved map shows the selection too, in the colours for print: a
  // view of the picture's size places Los Angeles where the picture has it.
  UsMapView probe(host);
  probe.resize(png.size());
  ASSERT_TRUE(probe.ensure_loaded());
  const MapPoint la = interior_point(*map().county("06037"));
  const QColor px = png.pixelColor(probe.widget_point(la.x, la.y).toPoint());
  QPalette light;
  light.setColor(QPalette::Window, Qt::white);
  const MapColours print = MapColours::for_palette(light);
  EXPECT_TRUE(px == print.fill || px == print.hatch) << px.name().toStdString();
}

TEST_F(MapSaveTest, SvgFromTheContextMenu) {
  script = {path("region")};  // no extension: the format's is added
  choose_from_menu(Qt::Key_S);
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].filter, "SVG drawing (*.svg)|*.svg");
  EXPECT_TRUE(host.messages.empty());
  QFile svg(QString::fromStdString(path("region.svg")));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray text = svg.readAll();
  EXPECT_TRUE(text.contains("<svg"));
  EXPECT_TRUE(text.contains("<title>Region map</title>"));
  EXPECT_TRUE(text.contains("<path"));
}

TEST_F(MapSaveTest, CancelWritesNothing) {
  script = {std::nullopt};
  choose_from_menu(Qt::Key_P);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(MapSaveTest, AFileThatCannotBeWrittenIsReported) {
  script = {path("no such folder/region.png")};
  choose_from_menu(Qt::Key_P);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "The map could not be saved as " + path("no such folder/region.png") + ".");
}

TEST_F(MapSaveTest, AnExistingFileOfTheLongerNameIsAskedAbout) {
  QFile old(QString::fromStdString(path("region.png")));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  script = {path("region")};
  host.answers.push_back(false);  // No: keep it
  choose_from_menu(Qt::Key_P);
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0], "region.png already exists.\nDo you want to replace it?");
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old");
}

}  // namespace
}  // namespace cv::test
