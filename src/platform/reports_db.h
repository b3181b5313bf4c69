// The reports database engine: opening a database file and running
// Jet-dialect queries on it. Values are Windows-1252 text. Failures are
// DbError with a description and a number.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"

namespace cv {

class DbError : public HostError {
 public:
  DbError(int number, const std::string& text) : HostError(number, text) {}
};

// The result of a query, read in the engine's order.
class Recordset {
 public:
  virtual ~Recordset() = default;
  virtual bool eof() const = 0;  // also true for an empty result
  virtual void move_first() = 0;
  virtual void move_last() = 0;
  virtual void move_next() = 0;
  virtual long record_count() const = 0;
  // The current record's value of the named field (names compared without
  // regard to case); throws DbError when there is no such field or record.
  virtual std::string field(const std::string& name) const = 0;

  // Columns, for tools that print whole results.
  virtual int column_count() const = 0;
  virtual std::string column_name(int i) const = 0;
  // nullopt for a NULL value.
  virtual std::optional<std::string> value(int i) const = 0;
};

// Receives the records of a streamed query one at a time.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The column names, once, before the first record.
  virtual void columns(const std::vector<std::string>& names) = 0;
  // One record's values in column order; nullopt for a NULL value.
  virtual void row(const std::vector<std::optional<std::string>>& values) = 0;
};

class ReportsDb {
 public:
  virtual ~ReportsDb() = default;
  // Opens the database file (shared, read-write). Throws DbError.
  virtual void open(const std::string& native_path) = 0;
  virtual void close() = 0;
  virtual bool is_open() const = 0;
  // Runs a Jet-dialect query; "?" marks stand for params, bound as values.
  virtual std::unique_ptr<Recordset> query(const std::string& sql,
                                           const std::vector<std::string>& params = {}) = 0;
  // Runs a query and hands each record to sink as it is read, so that a
  // result of any size takes no more memory than one record. The default
  // runs query() and walks its result.
  virtual void stream(const std::string& sql, const std::vector<std::string>& params,
                      RowSink& sink);
};

// The engine for reports.mdb: a SQLite file, or a Jet/ACE file read table by
// table into memory.
std::unique_ptr<ReportsDb> make_reports_db();

}  // namespace cv
