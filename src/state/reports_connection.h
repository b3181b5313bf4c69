// Opening and closing the reports database (model_dir\reports\reports.mdb)
// around every lookup. A failure shows the failure's text, the path and its
// number, then ends the process at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/reports_db.h"

namespace cv {

class Host;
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

// The reports database as one option file read sees it. The packets that
// look codes up open and close it around their lookups as usual; the first
// open opens it and the closes are held back until end(), so a read opens
// the database once however many packets look codes up, and all of its
// lookups share one connection with its prepared statements.
class ReportsDbForRead : public ReportsDb {
 public:
  explicit ReportsDbForRead(ReportsDb& db) : db_(db) {}
  // Closes quietly when the read was left without end() (the process
  // ending, a read that ends early).
  ~ReportsDbForRead() override;
  ReportsDbForRead(const ReportsDbForRead&) = delete;
  ReportsDbForRead& operator=(const ReportsDbForRead&) = delete;

  void open(const std::string& native_path) override;
  void close() override {}
  bool is_open() const override { return db_.is_open(); }
  std::unique_ptr<Recordset> query(const std::string& sql,
                                   const std::vector<std::string>& params = {}) override {
    return db_.query(sql, params);
  }

  // Closes the database if this read opened it, as close_reports_db does.
  void end(Scenario& s, Host& host);

 private:
  ReportsDb& db_;
  std::string path_;
  bool opened_ = false;
};

}  // namespace cv
