// Running a translated query on a SQLite connection and keeping its whole
// result, so the records can be walked both ways and counted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/reports_db.h"

struct sqlite3;

namespace cv::db {

struct QueryOptions {
  // Refuse statements that would change the database (the tables of a Jet
  // file live in memory only: a change would be lost without a word).
  bool select_only = false;
};

// Runs one statement with params bound to its "?" marks in order. Throws
// DbError for every failure.
std::unique_ptr<Recordset> run_sqlite_query(sqlite3* db, const std::string& sql,
                                            const std::vector<std::string>& params,
                                            const QueryOptions& options);

}  // namespace cv::db
