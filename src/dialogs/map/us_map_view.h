// A map of a region: the nation with its state and county borders, and the
// region filled by its level (the nation, every state, the listed states
// or the listed counties, their states outlined). The selection is shown
// by colour, by hatching and by a heavier outline, so it reads without
// telling hues apart. Hovering names the county or state under the
// pointer; clicks and double clicks report the outline under the pointer;
// the context menu saves the map as a PNG image or an SVG drawing.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "state/region_map.h"
#include "state/scenario.h"

class QPalette;

namespace cv {

class FileChooser;
class Host;
class DeviceMap;
struct MapDrawing;

// The colours of a map, for a light or a dark desktop.
struct MapColours {
  QColor water, land, county_line, state_line, nation_line;
  QColor fill, hatch, edge;  // the selection: fill, hatch lines, outline
  QColor held_state;         // outline of the states that hold listed counties
  QColor hover;
  static MapColours for_palette(const QPalette& palette);
};

class UsMapView : public QWidget {
  Q_OBJECT

 public:
  explicit UsMapView(Host& host, QWidget* parent = nullptr);
  ~UsMapView() override;

  // Draws a region: a level (region_level's values) and its entries.
  void show_region(int level, const RegionList& entries);
  int level() const { return level_; }
  // What the map makes of the region shown (empty until the data is there).
  const RegionPaint& paint_plan() const { return current_plan(); }
  // The region given has not been planned and told (region_drawn) yet: it
  // came while the map was hidden. make_plan() does it now.
  bool plan_pending() const;
  void make_plan();
  // The line that says what cannot be drawn, or why there is no map; empty
  // when everything is drawn (Windows-1252 names become QString here).
  QString note() const;

  // Waits for the map data; false when there is none.
  bool ensure_loaded();
  bool loaded() const { return drawing_ != nullptr; }

  // What lies under a point of the widget: the county and state codes
  // ("06037", "06"), empty where there is none.
  struct Hit {
    std::string county, state;
  };
  Hit hit_at(QPointF widget_point) const;
  // "Los Angeles, California (06037)" at the county levels, "California
  // (06000)" at the others: the name and code under a point, empty for none.
  QString name_at(QPointF widget_point) const;
  // The text for the outline under the pointer now.
  QString hover_text() const { return hover_text_; }
  // Where a point of the map's plane lies in the widget (for callers that
  // place the pointer, and for tests).
  QPointF widget_point(float x, float y) const;

  // The map as an image of the given size in pixels, drawn anew from
  // nothing in the colours for print (what Save as PNG writes).
  QImage image(QSize size) const;
  bool save_png(const std::string& native_path) const;
  bool save_svg(const std::string& native_path) const;

  // The file chooser for Save (tests script one); a QtFileChooser when none.
  using MakeChooser = std::function<std::unique_ptr<FileChooser>(QWidget* parent)>;
  void set_chooser_factory(MakeChooser make) { make_chooser_ = std::move(make); }
  // The context menu's commands: asks for a file and writes the map there.
  void save_as_png();
  void save_as_svg();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void picked(const QString& county, const QString& state);
  void double_picked(const QString& county, const QString& state);
  void hovered(const QString& text);
  void region_drawn();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void data_ready();
  // Plans the region after the events queued now (the first frame).
  void post_plan();
  const RegionPaint& current_plan() const;
  // Draws the map without the hover into scene_ at the widget's size.
  void compose();
  // Drops the pictures kept for a size or colours no longer shown.
  void forget_scenes();
  void set_hover(QPointF widget_point);
  // The outline under a point at the current level: a county at the
  // county levels, else a state; -1 for none.
  int hovered_index(QPointF widget_point, bool& is_county) const;
  QTransform fit(const QRectF& target) const;
  void save_as(bool svg);

  Host& host_;
  MakeChooser make_chooser_;
  const MapDrawing* drawing_ = nullptr;
  int level_ = 0;
  RegionList entries_;
  // The plan is made when first needed after a change (plan_stale_), and
  // told by region_drawn once made.
  mutable RegionPaint plan_;
  mutable bool plan_stale_ = false;
  mutable bool plan_told_ = true;
  bool plan_posted_ = false;
  // The region-less plan drawn in the first frame of a window opened with
  // a region not planned yet.
  std::unique_ptr<RegionPaint> bare_plan_;
  // The map as drawn last, without the hover, and its lines and outlines
  // in the pixels of the widget's size (kept while the size stays: they
  // do not change with the region or the colours).
  QImage scene_;
  std::unique_ptr<DeviceMap> device_;
  // What scene_ was drawn for (none while it shows the bare map), and the
  // map without a region at the size and colours shown.
  std::unique_ptr<RegionPaint> scene_plan_;
  QImage bare_;
  bool scene_stale_ = true;
  int hover_index_ = -1;
  bool hover_county_ = false;
  QString hover_text_;
};

}  // namespace cv
