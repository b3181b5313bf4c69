#include "dialogs/map/us_map_view.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QSvgGenerator>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "base/errors.h"
#include "base/text.h"
#include "dialogs/map/device_map.h"
#include "dialogs/map/line_raster.h"
#include "dialogs/map/map_source.h"
#include "platform/file_chooser.h"
#include "platform/fs.h"
#include "platform/host.h"
#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_text.h"

namespace cv {
namespace {

// Room between the map and the edge of what it is drawn into.
constexpr qreal margin = 4;

// Colours chosen from a palette that reads for the common kinds of colour
// blindness; the selection differs from the land in lightness as well, and
// is hatched and outlined besides.
MapColours light_colours() {
  MapColours c;
  c.water = QColor(0xff, 0xff, 0xff);
  c.land = QColor(0xe6, 0xe6, 0xe1);
  c.county_line = QColor(0xb4, 0xb4, 0xad);
  c.state_line = QColor(0x80, 0x80, 0x7a);
  c.nation_line = QColor(0x50, 0x50, 0x4c);
  c.fill = QColor(0x00, 0x72, 0xb2);
  c.hatch = QColor(0x8f, 0xcb, 0xee);
  c.edge = QColor(0x00, 0x23, 0x3a);
  c.held_state = QColor(0x20, 0x20, 0x20);
  c.hover = QColor(0xd5, 0x5e, 0x00);
  return c;
}

MapColours dark_colours() {
  MapColours c;
  c.water = QColor(0x23, 0x26, 0x29);
  c.land = QColor(0x47, 0x4b, 0x4f);
  c.county_line = QColor(0x60, 0x65, 0x6a);
  c.state_line = QColor(0x9a, 0x9f, 0xa4);
  c.nation_line = QColor(0xc4, 0xc8, 0xcc);
  c.fill = QColor(0x56, 0xb4, 0xe9);
  c.hatch = QColor(0x1b, 0x5e, 0x86);
  c.edge = QColor(0xe0, 0xf3, 0xff);
  c.held_state = QColor(0xf0, 0xf0, 0xf0);
  c.hover = QColor(0xe6, 0x9f, 0x00);
  return c;
}

QPen line_pen(const QColor& colour, qreal width = 1) {
  QPen pen(colour, width);
  pen.setCosmetic(true);
  pen.setJoinStyle(Qt::BevelJoin);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

QString utf8(const std::string& s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The plane fitted into a rectangle, the map's proportions kept.
QTransform fit_into(const MapBox& b, const QRectF& target) {
  const qreal bw = std::max<qreal>(b.width(), 1), bh = std::max<qreal>(b.height(), 1);
  const qreal s = std::max<qreal>(
      std::min((target.width() - 2 * margin) / bw, (target.height() - 2 * margin) / bh), 0.01);
  const qreal dx = target.left() + (target.width() - bw * s) / 2 - b.left * s;
  const qreal dy = target.top() + (target.height() - bh * s) / 2 - b.top * s;
  return QTransform(s, 0, 0, s, dx, dy);
}

// The outlines to fill for a region: the nation, the states, and the
// counties outside them. A state whose counties are all listed is filled as
// the state (the same area, in one outline instead of many).
struct Fills {
  bool nation = false;
  std::vector<int> states, counties;
};

Fills fills_of(const MapDrawing& d, const RegionPaint& plan) {
  Fills f{plan.nation, plan.states, {}};
  std::vector<size_t> listed(d.state_counties.size(), 0);
  for (int c : plan.counties)
    if (int s = d.county_state[size_t(c)]; s >= 0) ++listed[size_t(s)];
  for (size_t s = 0; s < listed.size(); ++s)
    if (listed[s] && listed[s] == d.state_counties[s]) f.states.push_back(int(s));
  std::sort(f.states.begin(), f.states.end());
  f.states.erase(std::unique(f.states.begin(), f.states.end()), f.states.end());
  std::vector<char> filled(d.state_counties.size(), 0);
  for (int s : f.states) filled[size_t(s)] = 1;
  for (int c : plan.counties)
    if (int s = d.county_state[size_t(c)]; s < 0 || !filled[size_t(s)]) f.counties.push_back(c);
  return f;
}

// Whether two plans draw the same picture (the names of what cannot be
// drawn aside).
bool same_drawing(const RegionPaint& a, const RegionPaint& b) {
  return a.nation == b.nation && a.states == b.states && a.counties == b.counties &&
         a.outlined_states == b.outlined_states && a.edge_lines == b.edge_lines &&
         a.held_lines == b.held_lines && a.inner_lines == b.inner_lines &&
         a.plain_lines == b.plain_lines;
}

// The plane's lines mapped into device pixels as painter paths (for the
// hover and the SVG drawing), points closer than a fraction of a pixel to
// the last one kept left out.
constexpr qreal step = 0.8;  // device pixels, as |dx| + |dy|

// The transform is a scale and a shift (fit_into): applied by hand.
void add_line(QPainterPath& path, const MapLine& line, const QTransform& t, bool closed) {
  if (line.size() < 2) return;
  const qreal sx = t.m11(), sy = t.m22(), dx = t.dx(), dy = t.dy();
  qreal lx = line[0].x * sx + dx, ly = line[0].y * sy + dy;
  path.moveTo(lx, ly);
  const size_t n = line.size();
  for (size_t i = 1; i < n; ++i) {
    const qreal x = line[i].x * sx + dx, y = line[i].y * sy + dy;
    if (i + 1 < n && std::abs(x - lx) + std::abs(y - ly) < step) continue;
    path.lineTo(x, y);
    lx = x;
    ly = y;
  }
  if (closed) path.closeSubpath();
}

QPainterPath device_area(const MapOutline& o, const QTransform& t) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  for (const MapPolygon& polygon : o.polygons)
    for (const MapLine& ring : polygon.rings) add_line(path, ring, t, true);
  return path;
}

QPainterPath device_lines(const std::vector<MapLine>& lines, const std::vector<int>* only,
                          const QTransform& t) {
  QPainterPath path;
  if (only)
    for (int i : *only) add_line(path, lines[size_t(i)], t, false);
  else
    for (const MapLine& line : lines) add_line(path, line, t, false);
  return path;
}

// ------------------------------------------------------------ raster
//
// On the screen (and in a PNG) the map is drawn in device pixels from the
// lines and outlines of a DeviceMap. Areas are filled without antialiasing
// (the selection is found again by its exact colour for the hatching), and
// the border lines are drawn over them, antialiased, each line once: those
// outside the region in the county colour, those between listed counties
// in the hatch colour, the region's outline and the outlined states'
// borders heavier; lines inside a filled state are not drawn.

// A heavier line without the cost of a wide antialiased pen: the thin line
// drawn again beside itself.
void heavy_line(QPainter& p, const QPainterPath& path, const QColor& colour, qreal dpr) {
  const QPen pen = line_pen(colour);
  p.strokePath(path, pen);
  p.strokePath(path.translated(0.7 * dpr, 0.7 * dpr), pen);
}

// Hatching: the pixels of the fill colour on every diagonal band become
// the hatch colour (what a pattern brush would give, for every selected
// outline at once), within a rectangle.
void hatch(QImage& img, QRect within, QRgb fill, QRgb lines, int period, int width) {
  within &= img.rect();
  for (int y = within.top(); y <= within.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    // The first x of the row on a band, then every period pixels.
    for (int start = (period - y % period) % period, b = 0; b < width; ++b) {
      int x = (start + b) % period;
      if (x < within.left()) x += (within.left() - x + period - 1) / period * period;
      for (; x <= within.right(); x += period)
        if (row[x] == fill) row[x] = lines;
    }
  }
}

// The outlines of the region that are too small to be seen at this size
// are marked by a dot of the selection's colours.
void mark_small(QPainter& p, const QRectF& box, const MapColours& c, qreal dpr) {
  if (box.width() >= 3 * dpr || box.height() >= 3 * dpr) return;
  p.setPen(line_pen(c.edge));
  p.setBrush(c.fill);
  p.drawEllipse(box.center(), 2.5 * dpr, 2.5 * dpr);
}

// Some lines of a group (all of them without a list), thin or heavy.
void draw_lines(LineRaster& raster, const DeviceLines& lines, const std::vector<int>* only,
                const QColor& colour, qreal heavy = 0) {
  const QRgb rgb = colour.rgba();
  auto one = [&](size_t i) {
    const std::span<const MapPoint> line = lines.line(i);
    raster.polyline(line.data(), line.size(), rgb);
    if (heavy > 0) raster.polyline(line.data(), line.size(), rgb, float(heavy), float(heavy));
  };
  if (only)
    for (int i : *only) one(size_t(i));
  else
    for (size_t i = 0; i < lines.size(); ++i) one(i);
}

// The positions of a group's lines that are not in a sorted list.
std::vector<int> all_but(size_t count, const std::vector<int>& sorted) {
  std::vector<int> rest;
  rest.reserve(count - std::min(count, sorted.size()));
  auto next = sorted.begin();
  for (int i = 0; i < int(count); ++i) {
    if (next != sorted.end() && *next == i)
      ++next;
    else
      rest.push_back(i);
  }
  return rest;
}

// The whole map but the hover into img, whose pixels the device map is
// made for.
void draw_scene(QImage& img, const MapDrawing& d, DeviceMap& dm, const RegionPaint& plan, qreal dpr,
                const MapColours& c) {
  const Fills fills = fills_of(d, plan);
  img.fill(c.water);
  QPainter p(&img);
  // The land, then the selection as one path.
  QPainterPath land;
  DeviceMap::add_to(land, dm.nation());
  p.fillPath(land, c.land);
  QPainterPath selection;
  QRectF selected_box;
  auto select = [&](const DeviceOutline& o) {
    DeviceMap::add_to(selection, o);
    selected_box |= o.box;
  };
  if (fills.nation) select(dm.nation());
  for (int s : fills.states) select(dm.state(s));
  for (int i : fills.counties) select(dm.county(i));
  if (!selection.isEmpty()) {
    p.fillPath(selection, c.fill);
    hatch(img, selected_box.toAlignedRect().adjusted(-1, -1, 1, 1), c.fill.rgb(), c.hatch.rgb(),
          std::max(4, int(std::lround(7 * dpr))), std::max(1, int(std::lround(dpr))));
  }
  LineRaster raster(img);
  const DeviceLines& county_lines = dm.county_lines();
  const DeviceLines& state_lines = dm.state_lines();
  draw_lines(raster, county_lines, &plan.plain_lines, c.county_line);
  draw_lines(raster, county_lines, &plan.inner_lines, c.hatch);
  const std::vector<int> unheld = all_but(state_lines.size(), plan.held_lines);
  draw_lines(raster, state_lines, &unheld, c.state_line);
  draw_lines(raster, dm.nation_lines(), nullptr, c.nation_line);
  draw_lines(raster, state_lines, &plan.held_lines, c.held_state, 0.7 * dpr);
  draw_lines(raster, county_lines, &plan.edge_lines, c.edge, 0.7 * dpr);
  p.setRenderHint(QPainter::Antialiasing);
  for (int s : fills.states) mark_small(p, dm.state(s).box, c, dpr);
  for (int i : fills.counties) mark_small(p, dm.county(i).box, c, dpr);
}

// ------------------------------------------------------------ vector
//
// An SVG drawing is made of the outlines themselves, mapped into the
// drawing's size (points closer than a fraction of its pixels left out as
// on the screen), with a hatch brush and lines that keep their width.

void draw_vector(QPainter& p, const QRectF& target, const MapDrawing& d, const RegionPaint& plan,
                 const MapColours& c) {
  const UsMap& m = d.map;
  const QTransform t = fit_into(m.bounds(), target);
  p.fillRect(target, c.water);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(device_area(m.nation(), t), c.land);
  p.strokePath(device_lines(m.county_lines(), nullptr, t), line_pen(c.county_line, 0.6));
  const Fills fills = fills_of(d, plan);
  std::vector<QPainterPath> areas;
  if (fills.nation) areas.push_back(device_area(m.nation(), t));
  for (int s : fills.states) areas.push_back(device_area(m.states()[size_t(s)], t));
  for (int i : fills.counties) areas.push_back(device_area(m.counties()[size_t(i)], t));
  for (const QPainterPath& a : areas) p.fillPath(a, c.fill);
  for (const QPainterPath& a : areas) p.fillPath(a, QBrush(c.hatch, Qt::BDiagPattern));
  p.strokePath(device_lines(m.county_lines(), &plan.inner_lines, t), line_pen(c.hatch, 0.6));
  p.strokePath(device_lines(m.state_lines(), nullptr, t), line_pen(c.state_line));
  p.strokePath(device_lines(m.nation_lines(), nullptr, t), line_pen(c.nation_line, 1.2));
  p.strokePath(device_lines(m.state_lines(), &plan.held_lines, t), line_pen(c.held_state, 2));
  p.strokePath(device_lines(m.county_lines(), &plan.edge_lines, t), line_pen(c.edge, 2));
}

// The size of an exported map: twice the plane of the data.
QSize export_size(const MapDrawing& d) {
  const MapBox& b = d.map.bounds();
  return {int(std::ceil(b.width() * 2 + 4 * margin)), int(std::ceil(b.height() * 2 + 4 * margin))};
}

}  // namespace

MapColours MapColours::for_palette(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < 128 ? dark_colours() : light_colours();
}

UsMapView::UsMapView(Host& host, QWidget* parent) : QWidget(parent), host_(host) {
  setObjectName("UsMapView");
  setMouseTracking(true);
  // Not in the tab chain: the dialogs keep their keyboard use.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&MapSource::instance(), &MapSource::ready, this, &UsMapView::data_ready);
  drawing_ = MapSource::instance().drawing();
}

UsMapView::~UsMapView() = default;

QSize UsMapView::sizeHint() const {
  return {480, 300};
}

QSize UsMapView::minimumSizeHint() const {
  return {240, 130};
}

void UsMapView::showEvent(QShowEvent* event) {
  MapSource::instance().request();
  // A region given while hidden is planned once the window's first frame
  // is out: that frame shows the map without it.
  if (plan_pending()) post_plan();
  QWidget::showEvent(event);
}

void UsMapView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) {
    forget_scenes();
    update();
  }
  QWidget::changeEvent(event);
}

bool UsMapView::ensure_loaded() {
  if (!drawing_) {
    MapSource::instance().get();
    data_ready();
  }
  return drawing_ != nullptr;
}

void UsMapView::data_ready() {
  if (drawing_) return;
  drawing_ = MapSource::instance().drawing();
  plan_stale_ = true;
  make_plan();
  update();
}

void UsMapView::show_region(int level, const RegionList& entries) {
  level_ = level;
  entries_ = entries;
  hover_index_ = -1;
  plan_stale_ = scene_stale_ = true;
  // Hidden (a dialog being filled before it opens, or closed), the map is
  // planned when it is shown or asked about, once for all the changes.
  if (isVisible()) make_plan();
  update();
}

void UsMapView::post_plan() {
  if (plan_posted_) return;
  plan_posted_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        plan_posted_ = false;
        if (plan_pending()) make_plan();
        update();
      },
      Qt::QueuedConnection);
}

const RegionPaint& UsMapView::current_plan() const {
  if (plan_stale_) {
    plan_ = drawing_ ? region_paint(drawing_->map, level_, entries_) : RegionPaint{};
    plan_stale_ = false;
    plan_told_ = false;
  }
  return plan_;
}

void UsMapView::make_plan() {
  current_plan();
  scene_stale_ = true;
  if (plan_told_) return;
  plan_told_ = true;
  emit region_drawn();
}

bool UsMapView::plan_pending() const {
  return plan_stale_ || !plan_told_;
}

QString UsMapView::note() const {
  if (!drawing_) {
    const std::string error = MapSource::instance().error();
    return error.empty() ? QString() : QString::fromStdString(error);
  }
  return to_qt(region_paint_note(current_plan()));
}

QTransform UsMapView::fit(const QRectF& target) const {
  return drawing_ ? fit_into(drawing_->map.bounds(), target) : QTransform();
}

QPointF UsMapView::widget_point(float x, float y) const {
  return fit(QRectF(rect())).map(QPointF(x, y));
}

UsMapView::Hit UsMapView::hit_at(QPointF widget_point) const {
  Hit hit;
  if (!drawing_) return hit;
  const QPointF m = fit(QRectF(rect())).inverted().map(widget_point);
  const MapPoint p{float(m.x()), float(m.y())};
  const UsMap& map = drawing_->map;
  if (int c = map.county_at(p); c >= 0) {
    hit.county = map.counties()[size_t(c)].code;
    hit.state = std::string(UsMap::state_code_of(hit.county));
  }
  if (hit.state.empty())
    if (int s = map.state_at(p); s >= 0) hit.state = map.states()[size_t(s)].code;
  return hit;
}

int UsMapView::hovered_index(QPointF widget_point, bool& is_county) const {
  is_county = level_ == 2;
  if (!drawing_) return -1;
  const Hit hit = hit_at(widget_point);
  return is_county ? drawing_->map.county_index(hit.county) : drawing_->map.state_index(hit.state);
}

QString UsMapView::name_at(QPointF widget_point) const {
  bool county = false;
  const int i = hovered_index(widget_point, county);
  if (i < 0) return {};
  const UsMap& map = drawing_->map;
  if (!county) {
    const MapOutline& s = map.states()[size_t(i)];
    return utf8(s.name) + " (" + utf8(s.code) + "000)";
  }
  const MapOutline& c = map.counties()[size_t(i)];
  const MapOutline* s = map.state(UsMap::state_code_of(c.code));
  return utf8(c.name) + (s ? ", " + utf8(s->name) : QString()) + " (" + utf8(c.code) + ")";
}

void UsMapView::set_hover(QPointF widget_point) {
  bool county = false;
  const int i = hovered_index(widget_point, county);
  if (i == hover_index_ && county == hover_county_) return;
  hover_index_ = i;
  hover_county_ = county;
  hover_text_ = i < 0 ? QString() : name_at(widget_point);
  emit hovered(hover_text_);
  update();
}

void UsMapView::mouseMoveEvent(QMouseEvent* event) {
  set_hover(event->position());
  QWidget::mouseMoveEvent(event);
}

void UsMapView::leaveEvent(QEvent* event) {
  if (hover_index_ >= 0) {
    hover_index_ = -1;
    hover_text_.clear();
    emit hovered(hover_text_);
    update();
  }
  QWidget::leaveEvent(event);
}

void UsMapView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const Hit hit = hit_at(event->position());
  if (!hit.state.empty())
    emit picked(QString::fromStdString(hit.county), QString::fromStdString(hit.state));
}

void UsMapView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  const Hit hit = hit_at(event->position());
  if (!hit.state.empty())
    emit double_picked(QString::fromStdString(hit.county), QString::fromStdString(hit.state));
}

bool UsMapView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = name_at(help->pos());
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), text, this);
    return true;
  }
  return QWidget::event(event);
}

void UsMapView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.setObjectName("MapMenu");
  QAction* png = menu.addAction("Save Map as &PNG...", this, &UsMapView::save_as_png);
  QAction* svg = menu.addAction("Save Map as &SVG...", this, &UsMapView::save_as_svg);
  png->setObjectName("MapSavePng");
  svg->setObjectName("MapSaveSvg");
  png->setEnabled(loaded());
  svg->setEnabled(loaded());
  menu.exec(event->globalPos());
}

void UsMapView::compose() {
  const qreal dpr = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * dpr).toSize();
  const QTransform t = fit(QRectF(rect())) * QTransform::fromScale(dpr, dpr);
  if (!device_ || device_->transform() != t || &device_->map() != &drawing_->map) {
    device_ = std::make_unique<DeviceMap>(drawing_->map, t);
    forget_scenes();
  }
  const MapColours colours = MapColours::for_palette(palette());
  // The map without its region stands in on the screen until the region is
  // planned (drawn once for the size and colours); a picture taken of a
  // hidden map has its region.
  const bool bare = plan_stale_ && plan_posted_ && isVisible();
  if (!bare) current_plan();
  if (bare) {
    if (bare_.size() != pixels) {
      if (!bare_plan_)
        bare_plan_ = std::make_unique<RegionPaint>(region_paint(drawing_->map, 2, RegionList{}));
      bare_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
      draw_scene(bare_, *drawing_, *device_, *bare_plan_, dpr, colours);
      bare_.setDevicePixelRatio(dpr);
    }
    scene_ = bare_;
    scene_plan_.reset();
    return;
  }
  scene_stale_ = false;
  // A region drawn the same as the one drawn last (a dialog opened again
  // on the same selection) keeps its picture.
  if (scene_plan_ && same_drawing(*scene_plan_, plan_) && scene_.size() == pixels) return;
  if (scene_.size() != pixels || !scene_.isDetached())  // not the bare map's
    scene_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  scene_.setDevicePixelRatio(1);
  draw_scene(scene_, *drawing_, *device_, plan_, dpr, colours);
  scene_.setDevicePixelRatio(dpr);
  scene_plan_ = std::make_unique<RegionPaint>(plan_);
}

void UsMapView::forget_scenes() {
  bare_ = QImage();
  scene_plan_.reset();
  scene_stale_ = true;
}

void UsMapView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const MapColours c = MapColours::for_palette(palette());
  if (!drawing_) {
    p.fillRect(rect(), c.water);
    p.setPen(c.nation_line);
    const QString error = note();
    p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
               error.isEmpty() ? QStringLiteral("Loading the map...") : QStringLiteral("No map"));
    return;
  }
  if (plan_pending() && isVisible()) post_plan();
  const qreal dpr = devicePixelRatioF();
  if (scene_stale_ || scene_.size() != (QSizeF(size()) * dpr).toSize()) compose();
  p.drawImage(0, 0, scene_);
  if (hover_index_ < 0) return;
  const MapOutline& o = hover_county_ ? drawing_->map.counties()[size_t(hover_index_)]
                                      : drawing_->map.states()[size_t(hover_index_)];
  p.setRenderHint(QPainter::Antialiasing);
  heavy_line(p, device_area(o, fit(QRectF(rect()))), c.hover, 1);
}

QImage UsMapView::image(QSize size) const {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  if (!drawing_) return img;
  DeviceMap dm(drawing_->map, fit(QRectF(QPointF(0, 0), QSizeF(size))));
  draw_scene(img, *drawing_, dm, current_plan(), 1, light_colours());
  return img;
}

bool UsMapView::save_png(const std::string& native_path) const {
  if (!drawing_) return false;
  return image(export_size(*drawing_)).save(QString::fromStdString(native_path), "PNG");
}

bool UsMapView::save_svg(const std::string& native_path) const {
  if (!drawing_) return false;
  const QString path = QString::fromStdString(native_path);
  const QSize size = export_size(*drawing_);
  {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle("Region map");
    svg.setDescription("County and state outlines: US Census Bureau, us-atlas (ISC licence)");
    QPainter p;
    if (!p.begin(&svg)) return false;
    draw_vector(p, QRectF(QPointF(0, 0), QSizeF(size)), *drawing_, current_plan(), light_colours());
    if (!p.end()) return false;
  }
  const QFileInfo written(path);
  return written.exists() && written.size() > 0;
}

void UsMapView::save_as_png() {
  save_as(false);
}

void UsMapView::save_as_svg() {
  save_as(true);
}

void UsMapView::save_as(bool svg) {
  std::unique_ptr<FileChooser> chooser =
      make_chooser_ ? make_chooser_(this) : std::make_unique<QtFileChooser>(this);
  const char* suffix = svg ? ".svg" : ".png";
  chooser->CancelError = true;
  chooser->DialogTitle = svg ? "Save Map as SVG" : "Save Map as PNG";
  chooser->Filter = svg ? "SVG drawing (*.svg)|*.svg" : "PNG image (*.png)|*.png";
  chooser->FilterIndex = 1;
  chooser->FileName = std::string("region-map") + suffix;
  chooser->Flags = chooser_flags::overwrite_prompt;
  try {
    chooser->ShowSave();
  } catch (const HostError&) {
    return;  // cancelled
  }
  std::string chosen = chooser->FileName;
  // A name typed without an extension gets the format's; the chooser asked
  // about the name as typed, so a file of the longer name is asked about here.
  if (file_part(chosen).find('.') == std::string::npos) {
    chosen += suffix;
    if (file_info(chosen) &&
        !host_.ask_yes_no(file_part(chosen) + " already exists.\nDo you want to replace it?",
                          app_title_text))
      return;
  }
  const std::optional<std::string> native = native_path(chosen);
  const bool saved = native && (svg ? save_svg(*native) : save_png(*native));
  if (!saved)
    host_.message("The map could not be saved as " + chosen + ".", MsgKind::Exclamation,
                  app_title_text);
}

}  // namespace cv
