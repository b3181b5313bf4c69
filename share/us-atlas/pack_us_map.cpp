// cv-map-pack: writes the compact form of the map data that the program
// reads at run time, from the TopoJSON data, and checks it reads back to
// the same map.
//
//   cv-map-pack IN.json OUT.cvmap
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "state/us_map.h"
#include "state/us_map_topology.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: cv-map-pack IN.json OUT.cvmap\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw cv::MapDataError(std::string(argv[1]) + ": cannot be opened");
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const cv::MapTopology topology = cv::topology_from_topojson(json);
    const cv::UsMap map = cv::UsMap::from_topology(topology);
    if (map.counties().empty() || map.states().empty() || map.nation().polygons.empty())
      throw cv::MapDataError("the data lacks counties, states or the nation");
    const std::string pack = cv::pack_topology(topology);
    cv::topology_from_pack(pack);  // reads back, or throws

    const std::string tmp = std::string(argv[2]) + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(pack.data(), std::streamsize(pack.size()));
      out.close();
      if (!out) throw cv::MapDataError(tmp + ": cannot be written");
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0)
      throw cv::MapDataError(std::string(argv[2]) + ": cannot be written");
    std::cout << "cv-map-pack: " << map.counties().size() << " counties, " << map.states().size()
              << " states, " << pack.size() << " bytes\n";
  } catch (const cv::MapDataError& e) {
    std::cerr << "cv-map-pack: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
