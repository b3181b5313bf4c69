// The columns the program looks single codes up in: the county code of
// Counties and the equipment code of Equipment Types. The engine makes sure
// a lookup on one of them finds its rows through an index whether or not
// the user's file has one: the in-memory copy of a Jet table gets the index
// when it is loaded, and a SQLite table without a usable index is served
// from a keyed copy in the connection's temporary schema.
#pragma once

#include <string>
#include <vector>

namespace cv::db {

struct KeyedColumn {
  std::string table;   // compared without regard to case
  std::string column;  // likewise
};

inline std::vector<KeyedColumn> default_lookup_keys() {
  return {{"Counties", "FIPS"}, {"Equipment Types", "SCC"}};
}

}  // namespace cv::db
