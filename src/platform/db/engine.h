// The reports database engine with options, for tools; the program itself
// uses make_reports_db() (platform/reports_db.h).
#pragma once

#include <memory>
#include <vector>

#include "platform/db/lookup_keys.h"
#include "platform/reports_db.h"

namespace cv::db {

struct EngineOptions {
  // Refuse every statement that would change the database.
  bool select_only = false;
  // Stops a statement after this many steps of the engine (0: no limit):
  // a tool's guard against a recursive query that never ends.
  long long max_steps = 0;
  // The columns single codes are looked up in (see lookup_keys.h).
  std::vector<KeyedColumn> lookup_keys = default_lookup_keys();
};

std::unique_ptr<ReportsDb> make_engine(const EngineOptions& options);

}  // namespace cv::db
