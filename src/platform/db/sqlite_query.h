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
  // The connection keeps a read transaction open between queries (see
  // ReadTransaction). A statement that writes ends it first, so its change
  // is committed on its own, and the read transaction begins again after it.
  bool in_read_transaction = false;
};

// One read transaction from construction to destruction: the queries between
// share one lock and one look at the file's header instead of taking both
// for every statement. Nothing is written in it, so ending it changes
// nothing; other connections' changes show at the next transaction.
class ReadTransaction {
 public:
  explicit ReadTransaction(sqlite3* db);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  sqlite3* db_;
};

// Runs one statement with params bound to its "?" marks in order. Throws
// DbError for every failure.
std::unique_ptr<Recordset> run_sqlite_query(sqlite3* db, const std::string& sql,
                                            const std::vector<std::string>& params,
                                            const QueryOptions& options);

}  // namespace cv::db
