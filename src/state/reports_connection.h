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

}  // namespace cv
