// Jet's rules installed on a SQLite connection: the LIKE operator with
// Jet's patterns and the NOCASE collation folding Windows-1252 letters,
// both without regard to case, and names in double quotes that are only
// ever names. Every connection the
// engine opens, and the tool that writes the demo database, installs them,
// so indexes built on NOCASE columns agree with the engine's comparisons.
#pragma once

struct sqlite3;

namespace cv::db {

// Returns the SQLite result code of the first registration that failed.
int install_jet_rules(sqlite3* db);

}  // namespace cv::db
