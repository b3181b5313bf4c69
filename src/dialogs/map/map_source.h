// The map data of the whole program, loaded once, which every map view
// shares. The first view to be shown asks for it; it is read when the
// events that show the windows are done, so they appear without waiting
// for it, and the views draw when it is ready.
#pragma once

#include <QObject>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "state/us_map.h"

namespace cv {

// What the views draw from: the map's outlines and border lines. (They make
// their painter paths in the pixels they draw into, so nothing more is made
// at the load.)
struct MapDrawing {
  UsMap map;
  // The state of each county (a position in map.states(), -1 for none) and
  // how many counties each state has.
  std::vector<int> county_state;
  std::vector<size_t> state_counties;
};

std::unique_ptr<MapDrawing> make_drawing(UsMap map);

class MapSource : public QObject {
  Q_OBJECT

 public:
  // The program's one source.
  static MapSource& instance();
  ~MapSource() override;

  // Has the data read once the pending events are handled, unless that is
  // asked already; ready() follows.
  void request();
  // The drawing, loading it now when it is not there yet; nullptr when the
  // data could not be loaded.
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
  // Loads from the first candidate file that exists.
  void load(std::vector<std::string> candidates);
  // The load is done: tells the views (once).
  void finish();
  static std::vector<std::string> candidates();

  mutable std::mutex mutex_;
  bool started_ = false;
  bool done_ = false;  // the result (or the error) is set
  bool announced_ = false;
  std::unique_ptr<MapDrawing> drawing_;
  std::string error_, path_;
};

}  // namespace cv
