// The reports database engine with options, for tools; the program itself
// uses make_reports_db() (platform/reports_db.h).
#pragma once

#include <memory>

#include "platform/reports_db.h"

namespace cv::db {

struct EngineOptions {
  // Refuse every statement that would change the database.
  bool select_only = false;
};

std::unique_ptr<ReportsDb> make_engine(const EngineOptions& options);

}  // namespace cv::db
