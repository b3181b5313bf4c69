// Opening and closing the reports database (model_dir\reports\reports.mdb)
// around every lookup. A failure shows the failure's text, the path and its
// number, then ends the process at once.
#pragma once

#include <string>

namespace cv {

class Host;
class ReportsDb;
struct Scenario;

std::string reports_db_path(const Scenario& s);  // model_dir + "\reports\reports.mdb"
void open_reports_db(Scenario& s, Host& host, ReportsDb& db);
void close_reports_db(Scenario& s, Host& host, ReportsDb& db);

// Closes the database when its scope is left by an exception (the process
// ending, a read that ends early) while it is still open; the normal path
// closes it with close_reports_db.
class ReportsDbGuard {
 public:
  explicit ReportsDbGuard(ReportsDb& db) : db_(db) {}
  ~ReportsDbGuard();
  ReportsDbGuard(const ReportsDbGuard&) = delete;
  ReportsDbGuard& operator=(const ReportsDbGuard&) = delete;

 private:
  ReportsDb& db_;
};

}  // namespace cv
