#include "dialogs/map/us_map_view.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QSvgGenerator>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "base/errors.h"
#include "base/text.h"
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
  c.county_line = QColor(0xc2, 0xc2, 0xbb);
  c.state_line = QColor(0x80, 0x80, 0x7a);
  c.nation_line = QColor(0x50, 0x50, 0x4c);
  c.fill = QColor(0x00, 0x72, 0xb2);
  c.hatch = QColor(0x8f, 0xcb, 0xee);
  c.edge = QColor(0x00, 0x2a, 0x45);
  c.held_state = QColor(0x20, 0x20, 0x20);
  c.hover = QColor(0xd5, 0x5e, 0x00);
  return c;
}

MapColours dark_colours() {
  MapColours c;
  c.water = QColor(0x23, 0x26, 0x29);
  c.land = QColor(0x47, 0x4b, 0x4f);
  c.county_line = QColor(0x5c, 0x61, 0x66);
  c.state_line = QColor(0x9a, 0x9f, 0xa4);
  c.nation_line = QColor(0xc4, 0xc8, 0xcc);
  c.fill = QColor(0x56, 0xb4, 0xe9);
  c.hatch = QColor(0x1b, 0x5e, 0x86);
  c.edge = QColor(0xe0, 0xf3, 0xff);
  c.held_state = QColor(0xf0, 0xf0, 0xf0);
  c.hover = QColor(0xe6, 0x9f, 0x00);
  return c;
}

QPen line_pen(const QColor& colour, qreal width) {
  QPen pen(colour, width);
  pen.setCosmetic(true);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

QString utf8(const std::string& s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Exported maps are drawn in the light colours: they go into reports.
void draw(QPainter& p, const QRectF& target, const QTransform& fit, const MapDrawing& d,
          const MapColours& c, const QPainterPath& selection, const QPainterPath& held,
          const QPainterPath* hover) {
  p.save();
  p.fillRect(target, c.water);
  p.setRenderHint(QPainter::Antialiasing);
  p.setTransform(fit, true);
  p.fillPath(d.nation_area, c.land);
  // County borders go under the selection; within it the selection's own
  // outline parts the selected counties.
  p.strokePath(d.county_lines, line_pen(c.county_line, 0.6));
  if (!selection.isEmpty()) {
    p.fillPath(selection, c.fill);
    p.fillPath(selection, QBrush(c.hatch, Qt::BDiagPattern));
  }
  p.strokePath(d.state_lines, line_pen(c.state_line, 1.0));
  p.strokePath(d.nation_lines, line_pen(c.nation_line, 1.2));
  if (!held.isEmpty()) p.strokePath(held, line_pen(c.held_state, 2.0));
  if (!selection.isEmpty()) p.strokePath(selection, line_pen(c.edge, 1.6));
  if (hover) p.strokePath(*hover, line_pen(c.hover, 2.2));
  p.restore();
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
  QWidget::showEvent(event);
}

void UsMapView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) update();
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
  plan();
  update();
}

void UsMapView::show_region(int level, const RegionList& entries) {
  level_ = level;
  entries_ = entries;
  hover_index_ = -1;
  plan();
  update();
}

// The paths of the region shown: the filled outlines as one path (a county
// whose whole state is filled is inside it already, and odd-even filling
// would cut it out again) and the outlines of the states holding counties.
void UsMapView::plan() {
  selection_ = QPainterPath();
  selection_.setFillRule(Qt::OddEvenFill);
  held_ = QPainterPath();
  if (!drawing_) {
    plan_ = {};
  } else {
    const MapDrawing& d = *drawing_;
    plan_ = region_paint(d.map, level_, entries_);
    if (plan_.nation) selection_.addPath(d.nation_area);
    for (int s : plan_.states) selection_.addPath(d.state_areas[size_t(s)]);
    for (int c : plan_.counties) {
      const std::string_view state = UsMap::state_code_of(d.map.counties()[size_t(c)].code);
      const int s = d.map.state_index(state);
      if (!std::binary_search(plan_.states.begin(), plan_.states.end(), s))
        selection_.addPath(d.county_areas[size_t(c)]);
    }
    for (int s : plan_.outlined_states) held_.addPath(d.state_areas[size_t(s)]);
  }
  emit region_drawn();
}

QString UsMapView::note() const {
  if (!drawing_) {
    const std::string error = MapSource::instance().error();
    return error.empty() ? QString() : QString::fromStdString(error);
  }
  return to_qt(region_paint_note(plan_));
}

QTransform UsMapView::fit(const QRectF& target) const {
  if (!drawing_) return {};
  const MapBox& b = drawing_->map.bounds();
  const qreal bw = std::max<qreal>(b.width(), 1), bh = std::max<qreal>(b.height(), 1);
  const qreal s = std::max<qreal>(
      std::min((target.width() - 2 * margin) / bw, (target.height() - 2 * margin) / bh), 0.01);
  const qreal dx = target.left() + (target.width() - bw * s) / 2 - b.left * s;
  const qreal dy = target.top() + (target.height() - bh * s) / 2 - b.top * s;
  return QTransform(s, 0, 0, s, dx, dy);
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

void UsMapView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!drawing_) {
    const MapColours c = MapColours::for_palette(palette());
    p.fillRect(rect(), c.water);
    p.setPen(c.nation_line);
    const QString error = note();
    p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
               error.isEmpty() ? QStringLiteral("Loading the map...") : QStringLiteral("No map"));
    return;
  }
  render(p, QRectF(rect()));
}

void UsMapView::render(QPainter& painter, const QRectF& target) const {
  if (!drawing_) return;
  const QPainterPath* hover = nullptr;
  if (hover_index_ >= 0)
    hover = hover_county_ ? &drawing_->county_areas[size_t(hover_index_)]
                          : &drawing_->state_areas[size_t(hover_index_)];
  draw(painter, target, fit(target), *drawing_, MapColours::for_palette(palette()), selection_,
       held_, hover);
}

namespace {

// The size of an exported map: twice the plane of the data.
QSize export_size(const MapDrawing& d) {
  const MapBox& b = d.map.bounds();
  return {int(std::ceil(b.width() * 2 + 4 * margin)), int(std::ceil(b.height() * 2 + 4 * margin))};
}

}  // namespace

QImage UsMapView::image(QSize size) const {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  if (!drawing_) return img;
  QPainter p(&img);
  const QRectF target(QPointF(0, 0), QSizeF(size));
  draw(p, target, fit(target), *drawing_, light_colours(), selection_, held_, nullptr);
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
    const QRectF target(QPointF(0, 0), QSizeF(size));
    draw(p, target, fit(target), *drawing_, light_colours(), selection_, held_, nullptr);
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
