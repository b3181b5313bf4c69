// Running a translated query on a SQLite connection and keeping its whole
// result, so the records can be walked both ways and counted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/reports_db.h"

struct sqlite3;
struct sqlite3_stmt;

namespace cv::db {

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const;
};
// A prepared statement, finalized when it goes.
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct QueryOptions {
  // Refuse statements that would change the database (the tables of a Jet
  // file live in memory only: a change would be lost without a word).
  bool select_only = false;
  // The connection keeps a read transaction open between queries (see
  // ReadTransaction). A statement that writes ends it first, so its change
  // is committed on its own, and the read transaction begins again after it.
  bool in_read_transaction = false;
  // Stops a statement after this many steps of the engine (0: no limit),
  // with query_stopped_error.
  long long max_steps = 0;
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

// Prepares one statement (nothing but blanks and semicolons may follow it).
// Throws DbError.
Statement prepare_statement(sqlite3* db, const std::string& sql);
// Whether the statement leaves the database as it is.
bool is_read_only(sqlite3_stmt* stmt);

// Runs a prepared statement with params bound to its "?" marks in order and
// keeps its whole result; the statement is reset afterwards, so it can run
// again. Throws DbError for every failure.
std::unique_ptr<Recordset> run_statement(sqlite3* db, sqlite3_stmt* stmt,
                                         const std::vector<std::string>& params,
                                         const QueryOptions& options);

// Runs a prepared statement as run_statement does, handing each record to
// sink as it is read instead of keeping the result.
void stream_statement(sqlite3* db, sqlite3_stmt* stmt, const std::vector<std::string>& params,
                      const QueryOptions& options, RowSink& sink);

// prepare_statement and run_statement in one.
std::unique_ptr<Recordset> run_sqlite_query(sqlite3* db, const std::string& sql,
                                            const std::vector<std::string>& params,
                                            const QueryOptions& options);

// Makes an index on one column of a table: a unique one when the column's
// values are unique, so that a lookup of one value is known to find at most
// one row and needs no work to make its rows distinct; else a plain one.
// index_name (which may name the schema), table and column come quoted.
// Returns SQLite's result code of the plain index when the unique one could
// not be made.
int create_key_index(sqlite3* db, const std::string& index_name, const std::string& table,
                     const std::string& column);

// Statements prepared by this process so far (the engine keeps them per
// connection; tests see from this when one was prepared again).
long statements_prepared();

}  // namespace cv::db
