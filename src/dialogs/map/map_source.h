// The map data of the whole program, loaded once: the outlines and the
// painter paths made from them, which every map view shares. The first
// view to be shown starts the load on a thread of its own, so the windows
// appear without waiting for it; the views draw when it is ready.
#pragma once

#include <QObject>
#include <QPainterPath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "state/us_map.h"

namespace cv {

// The outlines as painter paths in the map's own plane: one per county and
// state (holes by the odd-even rule), the nation, and the border lines.
struct MapDrawing {
  UsMap map;
  std::vector<QPainterPath> county_areas, state_areas;
  QPainterPath nation_area;
  QPainterPath county_lines, state_lines, nation_lines;
};

// Builds the painter paths of a map.
std::unique_ptr<MapDrawing> make_drawing(UsMap map);

class MapSource : public QObject {
  Q_OBJECT

 public:
  // The program's one source.
  static MapSource& instance();
  ~MapSource() override;

  // Starts the load in the background unless it has started already;
  // ready() follows on this object's thread.
  void request();
  // The drawing, loading it now (or waiting for the load under way) when
  // it is not there yet; nullptr when the data could not be loaded.
  const MapDrawing* get();
  // The drawing when it is loaded, else nullptr (never waits).
  const MapDrawing* drawing() const;
  // Why there is no drawing (empty while loading or when loaded).
  std::string error() const;
  // Where the data was read from.
  std::string path() const;

 signals:
  void ready();

 private:
  MapSource() = default;
  // Loads from the first candidate file that exists (on any thread).
  void load(std::vector<std::string> candidates);
  // On this object's thread: the worker is done; tells the views.
  void finish();
  static std::vector<std::string> candidates();

  mutable std::mutex mutex_;
  std::thread worker_;
  bool started_ = false;
  bool done_ = false;  // the result (or the error) is set
  bool announced_ = false;
  std::unique_ptr<MapDrawing> drawing_;
  std::string error_, path_;
};

}  // namespace cv
