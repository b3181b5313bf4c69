#include "state/reports_connection.h"

#include <cstdlib>

#include "base/text.h"
#include "platform/fs.h"
#include "platform/host.h"
#include "platform/reports_db.h"
#include "state/scenario.h"

namespace cv {
namespace {

// The failure's text, the database path and the failure's number; then the
// process ends at once, without the orderly end of the program.
[[noreturn]] void database_failure(Scenario& s, Host& host, const HostError& e) {
  host.message(e.text() + reports_db_path(s) + std::to_string(e.number()), MsgKind::Plain,
               s.app_title);
  host.end_process(1);
  std::_Exit(1);  // end_process never returns; this only satisfies the compiler
}

}  // namespace

std::string reports_db_path(const Scenario& s) {
  return join_path(join_path(s.model_dir, "reports"), "reports.mdb");
}

void open_reports_db(Scenario& s, Host& host, ReportsDb& db) {
  try {
    auto native = native_path(reports_db_path(s));
    if (!native) throw DbError(err::path_not_found, error_text(err::path_not_found));
    db.open(*native);
  } catch (const HostError& e) {
    database_failure(s, host, e);
  }
}

void close_reports_db(Scenario& s, Host& host, ReportsDb& db) {
  try {
    db.close();
  } catch (const HostError& e) {
    database_failure(s, host, e);
  }
}

ReportsDbGuard::~ReportsDbGuard() {
  try {
    if (db_.is_open()) db_.close();
  } catch (...) {
    // Already on the way out; nothing more can be reported.
  }
}

void ReportsDbForRead::open(const std::string& native_path) {
  // Open already: by this read, or by the read that let the user pick the
  // file this one reads (which then closes it). Another read in between may
  // also have closed it again.
  if (db_.is_open() && (!opened_ || native_path == path_)) return;
  db_.open(native_path);
  path_ = native_path;
  opened_ = true;
}

void ReportsDbForRead::end(Scenario& s, Host& host) {
  const bool close_it = opened_ && db_.is_open();
  opened_ = false;
  if (close_it) close_reports_db(s, host, db_);
}

ReportsDbForRead::~ReportsDbForRead() {
  if (!opened_) return;
  try {
    if (db_.is_open()) db_.close();
  } catch (...) {
    // Already on the way out; nothing more can be reported.
  }
}

}  // namespace cv
