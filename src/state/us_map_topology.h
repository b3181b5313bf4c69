// The map data as a topology: border lines (arcs) shared by the shapes on
// both sides of them, and shapes whose rings are lists of those lines. Two
// forms are read: the TopoJSON data as distributed (arcs delta-encoded and
// quantised by a transform) and the compact form the program ships, made
// from it by cv-map-pack and read without any parsing.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "state/us_map.h"

namespace cv {

// Map data that cannot be read: the reason, with where it was found.
class MapDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MapTopology {
  // One shape: rings of signed line references. Reference i is line i in
  // its own direction, ~i (that is -i-1) line i walked backwards.
  struct Shape {
    std::string id;
    std::string name;
    std::vector<std::vector<std::vector<int32_t>>> polygons;  // polygon, ring, reference
  };

  std::vector<MapLine> arcs;  // the lines, in the plane's coordinates
  std::vector<Shape> counties, states, nation;
  MapBox bbox;  // as the data gives it; empty when it gives none
};

// Reads TopoJSON text with the objects "counties", "states" and "nation"
// (geometry collections of polygons and multipolygons). Throws MapDataError.
MapTopology topology_from_topojson(std::string_view json);

// The compact form: a short header, then every line and shape as
// little-endian counts, floats and texts.
std::string pack_topology(const MapTopology& topology);
// Throws MapDataError when the bytes are not a complete, consistent pack.
MapTopology topology_from_pack(std::string_view bytes);
// Whether the bytes begin as a pack does.
bool looks_like_pack(std::string_view bytes);

// Reads a map file, either form (told apart by their first bytes). Throws
// MapDataError, with the path, when it cannot be opened or read.
UsMap load_us_map(const std::string& path);

// Where the program looks for its map data, in order: the file that
// CVGUI_MAP_DATA names (when set), then the installed data beside the
// program (exe_dir/../share/cv-gui) and the data of a build tree
// (exe_dir/share/cv-gui, exe_dir/../share/cv-gui for the programs built
// into subfolders).
std::vector<std::string> map_data_candidates(const std::string& exe_dir, const char* env_value);

// The file name of the compact form.
extern const char* const map_pack_name;  // "us-map.cvmap"

}  // namespace cv
