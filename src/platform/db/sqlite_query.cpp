/*
 * Runs SQL on a SQLite connection and delivers the rows as text, either kept in a recordset or
 * handed to a sink one at a time. Both ways go through each_row, which checks the statement
 * against the options, binds the parameters and steps to the end. Scope guards put the connection
 * and the statement back in order on success and on an exception alike, so their order of
 * declaration matters.
 */
#include "platform/db/sqlite_query.h"

#include <sqlite3.h>

#include <optional>

#include "base/text.h"
#include "platform/db/db_errors.h"

namespace cv::db {
namespace {

using Row = std::vector<std::optional<std::string>>;

// Holds a finished result in memory, so moving never goes back to SQLite. pos_ runs from 0 to
// rows_.size(), and the upper end means no current record; an empty result is therefore at its end
// from the start.
class TableRecordset : public Recordset {
 public:
  TableRecordset(std::vector<std::string> columns, std::vector<Row> rows)
      : columns_(std::move(columns)), rows_(std::move(rows)) {}

  bool eof() const override { return pos_ >= rows_.size(); }
  void move_first() override { pos_ = 0; }
  // With no rows, size() - 1 would wrap round to a huge size_t; 0 equals the size here, so eof()
  // holds.
  void move_last() override { pos_ = rows_.empty() ? 0 : rows_.size() - 1; }
  void move_next() override {
    if (pos_ < rows_.size()) ++pos_;
  }
  long record_count() const override { return static_cast<long>(rows_.size()); }

  std::string field(const std::string& name) const override {
    const int i = column_index(name);
    if (i < 0) throw item_not_found_error();
    // NULL and empty text look the same here; value() keeps them apart.
    return value(i).value_or("");
  }

  int column_count() const override { return static_cast<int>(columns_.size()); }
  std::string column_name(int i) const override {
    if (i < 0 || i >= column_count()) throw item_not_found_error();
    return columns_[static_cast<size_t>(i)];
  }
  std::optional<std::string> value(int i) const override {
    if (i < 0 || i >= column_count()) throw item_not_found_error();
    if (eof()) throw no_current_record_error();
    return rows_[pos_][static_cast<size_t>(i)];
  }

 private:
  int column_index(const std::string& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
      if (iequals(columns_[i], name)) return static_cast<int>(i);
    return -1;
  }

  std::vector<std::string> columns_;
  std::vector<Row> rows_;
  size_t pos_ = 0;
};

long prepared_count = 0;

bool only_blanks_or_semicolons(const char* p) {
  for (; *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') return false;
  return true;
}

}  // namespace

void StatementDeleter::operator()(sqlite3_stmt* s) const {
  sqlite3_finalize(s);
}

int create_key_index(sqlite3* db, const std::string& index_name, const std::string& table,
                     const std::string& column) {
  const std::string on = index_name + " ON " + table + " (" + column + ")";
  // Fails with SQLITE_CONSTRAINT when two rows share a value.
  if (sqlite3_exec(db, ("CREATE UNIQUE INDEX " + on).c_str(), nullptr, nullptr, nullptr) ==
      SQLITE_OK)
    return SQLITE_OK;
  // Tried after any failure of the unique index, not just duplicate values. For a missing table
  // both attempts fail and the caller gets the second code.
  return sqlite3_exec(db, ("CREATE INDEX " + on).c_str(), nullptr, nullptr, nullptr);
}

long statements_prepared() {
  return prepared_count;
}

Statement prepare_statement(sqlite3* db, const std::string& sql) {
  // Counted before SQLite sees the text, so SQL that fails to prepare counts too.
  ++prepared_count;
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()) + 1, &raw, &tail);
  // Owned before the checks below, so a throw for trailing text still finalizes it.
  Statement stmt(raw);
  if (rc != SQLITE_OK) throw error_from_sqlite(db, rc);
  // SQLite reports success with a null statement when the text holds only blanks or comments.
  if (!stmt)
    throw DbError(dberr::invalid_statement,
                  "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', "
                  "'SELECT', or 'UPDATE'.");
  if (tail && !only_blanks_or_semicolons(tail))
    throw DbError(dberr::characters_after_end, "Characters found after end of SQL statement.");
  return stmt;
}

bool is_read_only(sqlite3_stmt* stmt) {
  return sqlite3_stmt_readonly(stmt) != 0;
}

namespace {

void bind_params(sqlite3* db, sqlite3_stmt* stmt, const std::vector<std::string>& params) {
  const int wanted = sqlite3_bind_parameter_count(stmt);
  // SQLite would take an unbound mark as NULL without complaint, so the counts must match exactly
  // before anything is bound.
  if (static_cast<size_t>(wanted) > params.size())
    throw DbError(dberr::too_few_parameters,
                  "Too few parameters. Expected " + std::to_string(wanted) + ".");
  if (static_cast<size_t>(wanted) < params.size())
    throw DbError(dberr::too_few_parameters,
                  "Too many parameters. Expected " + std::to_string(wanted) + ".");
  for (int i = 0; i < wanted; ++i) {
    const std::string& v = params[static_cast<size_t>(i)];
    // Marks are numbered from 1, hence i + 1. SQLITE_TRANSIENT makes SQLite copy the bytes, so
    // params need not outlive the call; every value is bound as text.
    const int rc =
        sqlite3_bind_text(stmt, i + 1, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) throw error_from_sqlite(db, rc);
  }
}

std::optional<std::string> column_value(sqlite3_stmt* stmt, int i) {
  if (sqlite3_column_type(stmt, i) == SQLITE_NULL) return std::nullopt;
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  // Asked after the text, since fetching it may convert the value and change its length. The
  // explicit length keeps zero bytes inside the text.
  const int n = sqlite3_column_bytes(stmt, i);
  return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

void begin_read(sqlite3* db) {
  // Deferred: no lock is taken until the first statement reads.
  sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
}

void end_read(sqlite3* db) {
  if (sqlite3_get_autocommit(db)) return;  // none open (or SQLite ended it after a failure)
  const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw error_from_sqlite(db, rc);
}

// Runs a writing statement outside the connection's read transaction.
class WriteOutsideReadTransaction {
 public:
  // If the commit throws, the destructor does not run and no new transaction is begun.
  WriteOutsideReadTransaction(sqlite3* db, bool active) : db_(active ? db : nullptr) {
    if (db_) end_read(db_);
  }
  ~WriteOutsideReadTransaction() {
    if (db_) begin_read(db_);
  }
  WriteOutsideReadTransaction(const WriteOutsideReadTransaction&) = delete;
  WriteOutsideReadTransaction& operator=(const WriteOutsideReadTransaction&) = delete;

 private:
  sqlite3* db_;
};

}  // namespace

ReadTransaction::ReadTransaction(sqlite3* db) : db_(db) {
  begin_read(db_);
}

ReadTransaction::~ReadTransaction() {
  try {
    end_read(db_);
  } catch (const DbError&) {
    // Only reads ran in it: there is nothing to lose.
  }
}

namespace {

// Resets the statement and lets go of its values when the run ends, however
// it ends, so the next run starts afresh.
class ResetWhenDone {
 public:
  explicit ResetWhenDone(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~ResetWhenDone() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  ResetWhenDone(const ResetWhenDone&) = delete;
  ResetWhenDone& operator=(const ResetWhenDone&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

}  // namespace

namespace {

// Counts the steps of the statement that runs and stops it at the limit.
class StepLimit {
 public:
  // The engine calls the handler every this many steps.
  static constexpr int every = 10000;

  // SQLite holds one progress handler per connection and keeps the address of this object, so it
  // must not be copied and must unregister itself before it goes. A max of 0 or less installs
  // nothing.
  StepLimit(sqlite3* db, long long max) : db_(max > 0 ? db : nullptr), max_(max) {
    if (db_) sqlite3_progress_handler(db_, every, &StepLimit::on_steps, this);
  }
  ~StepLimit() {
    if (db_) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  }
  StepLimit(const StepLimit&) = delete;
  StepLimit& operator=(const StepLimit&) = delete;

  bool reached() const { return reached_; }
  // The failure of a step that returned rc.
  DbError error(sqlite3* db, int rc) const {
    // An interrupted step has only a general SQLite code; reached_ tells that the limit caused it.
    return reached_ ? query_stopped_error(max_) : error_from_sqlite(db, rc);
  }

 private:
  static int on_steps(void* self) {
    auto* limit = static_cast<StepLimit*>(self);
    // The count rises in units of every, so the stop comes at the first multiple at or above max_:
    // with 25000 the calls at 10000 and 20000 go on and the one at 30000 stops. A nonzero return
    // makes SQLite interrupt the step.
    limit->steps_ += every;
    if (limit->steps_ >= limit->max_) limit->reached_ = true;
    return limit->reached_ ? 1 : 0;
  }
  sqlite3* db_;
  long long max_;
  long long steps_ = 0;
  bool reached_ = false;
};

// Runs the statement and hands each record to on_row.
template <class OnColumns, class OnRow>
void each_row(sqlite3* db, sqlite3_stmt* stmt, const std::vector<std::string>& params,
              const QueryOptions& options, OnColumns&& on_columns, OnRow&& on_row) {
  // Refused before anything is bound or any transaction ended. The guards then unwind in reverse:
  // the step handler goes first, the read transaction begins again, and the statement is reset
  // last, with its bindings cleared even when binding failed halfway.
  const bool writes = !is_read_only(stmt);
  if (options.select_only && writes) throw read_only_error();
  ResetWhenDone reset(stmt);
  bind_params(db, stmt, params);
  WriteOutsideReadTransaction outside(db, writes && options.in_read_transaction);
  StepLimit limit(db, options.max_steps);

  const int n = sqlite3_column_count(stmt);
  std::vector<std::string> columns;
  columns.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    columns.emplace_back(name ? name : "");
  }
  // Called once before the first step, so the columns are known even when no row comes.
  on_columns(std::move(columns));
  Row row;
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) throw limit.error(db, rc);
    // on_row may have moved the row away, as run_statement does; clear() brings it back to a known
    // empty state and reserve() gets its space again.
    row.clear();
    row.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) row.push_back(column_value(stmt, i));
    on_row(row);
  }
}

}  // namespace

std::unique_ptr<Recordset> run_statement(sqlite3* db, sqlite3_stmt* stmt,
                                         const std::vector<std::string>& params,
                                         const QueryOptions& options) {
  std::vector<std::string> columns;
  std::vector<Row> rows;
  each_row(
      db, stmt, params, options,
      [&](std::vector<std::string> names) { columns = std::move(names); },
      [&](Row& row) { rows.push_back(std::move(row)); });
  return std::make_unique<TableRecordset>(std::move(columns), std::move(rows));
}

void stream_statement(sqlite3* db, sqlite3_stmt* stmt, const std::vector<std::string>& params,
                      const QueryOptions& options, RowSink& sink) {
  each_row(
      db, stmt, params, options, [&](std::vector<std::string> names) { sink.columns(names); },
      [&](const Row& row) { sink.row(row); });
}

std::unique_ptr<Recordset> run_sqlite_query(sqlite3* db, const std::string& sql,
                                            const std::vector<std::string>& params,
                                            const QueryOptions& options) {
  Statement stmt = prepare_statement(db, sql);
  return run_statement(db, stmt.get(), params, options);
}

}  // namespace cv::db
