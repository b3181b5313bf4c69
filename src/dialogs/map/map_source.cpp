#include "dialogs/map/map_source.h"

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>

#include "state/us_map_topology.h"

namespace cv {
namespace {

void add_ring(QPainterPath& path, const MapLine& ring) {
  if (ring.empty()) return;
  path.moveTo(ring[0].x, ring[0].y);
  for (size_t i = 1; i < ring.size(); ++i) path.lineTo(ring[i].x, ring[i].y);
}

QPainterPath area_of(const MapOutline& o) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  for (const MapPolygon& polygon : o.polygons)
    for (const MapLine& ring : polygon.rings) {
      add_ring(path, ring);
      path.closeSubpath();
    }
  return path;
}

QPainterPath lines_of(const std::vector<MapLine>& lines) {
  QPainterPath path;
  for (const MapLine& line : lines) add_ring(path, line);
  return path;
}

}  // namespace

std::unique_ptr<MapDrawing> make_drawing(UsMap map) {
  auto d = std::make_unique<MapDrawing>();
  d->map = std::move(map);
  d->county_areas.reserve(d->map.counties().size());
  for (const MapOutline& o : d->map.counties()) d->county_areas.push_back(area_of(o));
  d->state_areas.reserve(d->map.states().size());
  for (const MapOutline& o : d->map.states()) d->state_areas.push_back(area_of(o));
  d->nation_area = area_of(d->map.nation());
  d->county_lines = lines_of(d->map.county_lines());
  d->state_lines = lines_of(d->map.state_lines());
  d->nation_lines = lines_of(d->map.nation_lines());
  return d;
}

MapSource& MapSource::instance() {
  static MapSource source;
  return source;
}

MapSource::~MapSource() {
  if (worker_.joinable()) worker_.join();
}

std::vector<std::string> MapSource::candidates() {
  const std::string exe_dir = QCoreApplication::instance()
                                  ? QCoreApplication::applicationDirPath().toStdString()
                                  : std::string();
  return map_data_candidates(exe_dir, std::getenv("CVGUI_MAP_DATA"));
}

void MapSource::request() {
  std::lock_guard lock(mutex_);
  if (started_) return;
  started_ = true;
  worker_ = std::thread([this, files = candidates()]() mutable {
    load(std::move(files));
    QMetaObject::invokeMethod(
        this, [this] { finish(); }, Qt::QueuedConnection);
  });
}

void MapSource::load(std::vector<std::string> files) {
  std::unique_ptr<MapDrawing> drawing;
  std::string error, used;
  std::error_code ec;
  for (const std::string& f : files) {
    if (!std::filesystem::is_regular_file(f, ec)) continue;
    used = std::filesystem::weakly_canonical(f, ec).string();
    if (used.empty()) used = f;
    break;
  }
  if (used.empty()) {
    error = "The map data was not found";
    for (size_t i = 0; i < files.size(); ++i) error += (i ? ", " : " (looked for ") + files[i];
    if (!files.empty()) error += ")";
    error += ".";
  } else {
    try {
      drawing = make_drawing(load_us_map(used));
    } catch (const MapDataError& e) {
      error = std::string("The map data could not be read: ") + e.what();
    }
  }
  std::lock_guard lock(mutex_);
  drawing_ = std::move(drawing);
  error_ = std::move(error);
  path_ = std::move(used);
  done_ = true;
}

void MapSource::finish() {
  {
    std::lock_guard lock(mutex_);
    if (worker_.joinable()) worker_.join();
    if (announced_) return;
    announced_ = true;
  }
  emit ready();
}

const MapDrawing* MapSource::get() {
  bool load_here = false;
  {
    std::lock_guard lock(mutex_);
    if (done_) return drawing_.get();
    if (!started_) {
      started_ = true;
      load_here = true;
    }
  }
  if (load_here) {
    load(candidates());
  } else if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
    worker_.join();
  }
  finish();
  std::lock_guard lock(mutex_);
  return drawing_.get();
}

const MapDrawing* MapSource::drawing() const {
  std::lock_guard lock(mutex_);
  return done_ ? drawing_.get() : nullptr;
}

std::string MapSource::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

std::string MapSource::path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

}  // namespace cv
