/*
 * Finds, reads and holds the map data for the whole program. request() puts the loading off to the
 * event loop, while get() loads at once if nothing has been loaded yet; both go through load() and
 * then finish(), which emits ready() a single time. The mutex guards the flags and results, but is
 * not held while the file is read.
 */
#include "dialogs/map/map_source.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "state/us_map_topology.h"

namespace cv {
std::unique_ptr<MapDrawing> make_drawing(UsMap map) {
  auto d = std::make_unique<MapDrawing>();
  d->map = std::move(map);
  const UsMap& m = d->map;
  d->state_counties.assign(m.states().size(), 0);
  d->county_state.reserve(m.counties().size());
  for (const MapOutline& c : m.counties()) {
    const int s = m.state_index(UsMap::state_code_of(c.code));
    // A county without a known state is stored too, with its negative index, so that county_state
    // keeps the order and length of counties().
    d->county_state.push_back(s);
    if (s >= 0) ++d->state_counties[size_t(s)];
  }
  return d;
}

MapSource& MapSource::instance() {
  static MapSource source;
  return source;
}

MapSource::~MapSource() = default;

std::vector<std::string> MapSource::candidates() {
  const std::string exe_dir = QCoreApplication::instance()
                                  ? QCoreApplication::applicationDirPath().toStdString()
                                  : std::string();
  return map_data_candidates(exe_dir, std::getenv("CVGUI_MAP_DATA"));
}

// On the window's thread, once the events that show the windows are done:
// no other thread, so nothing is running when a process forks.
void MapSource::request() {
  {
    std::lock_guard lock(mutex_);
    if (started_) return;
    started_ = true;
  }
  QTimer::singleShot(0, this, [this] {
    // get() may have loaded the map between the request and this call.
    if (!drawing()) load(candidates());
    finish();
  });
}

void MapSource::load(std::vector<std::string> files) {
  std::unique_ptr<MapDrawing> drawing;
  std::string error, used;
  std::error_code ec;
  for (const std::string& f : files) {
    if (!std::filesystem::is_regular_file(f, ec)) continue;
    used = std::filesystem::weakly_canonical(f, ec).string();
    // An empty name means "not found" below, so a path that cannot be resolved is kept as it was
    // given.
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
  // The results are published together under one lock. done_ is set after a failure too, so get()
  // then returns null without reading again.
  std::lock_guard lock(mutex_);
  drawing_ = std::move(drawing);
  error_ = std::move(error);
  path_ = std::move(used);
  done_ = true;
}

void MapSource::finish() {
  {
    std::lock_guard lock(mutex_);
    if (announced_) return;
    // The lock is released before the signal, so a slot can call get() or error(), which take it
    // themselves.
    announced_ = true;
  }
  emit ready();
}

const MapDrawing* MapSource::get() {
  bool load_here = false;
  {
    std::lock_guard lock(mutex_);
    if (done_) return drawing_.get();
    started_ = true;
    load_here = true;
  }
  if (load_here) load(candidates());
  finish();
  std::lock_guard lock(mutex_);
  return drawing_.get();
}

const MapDrawing* MapSource::drawing() const {
  std::lock_guard lock(mutex_);
  // Null both before loading and after a failure; unlike get(), this starts no loading.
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
