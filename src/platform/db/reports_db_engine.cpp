// The reports database engine: a SQLite file opened directly, or a Jet/ACE
// file whose tables are copied into memory as queries name them. Both run
// the Jet-dialect query texts through the same translation.
#include <sqlite3.h>

#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "base/text.h"
#include "platform/db/db_errors.h"
#include "platform/db/db_file.h"
#include "platform/db/engine.h"
#include "platform/db/jet_file.h"
#include "platform/db/jet_sql.h"
#include "platform/db/sqlite_query.h"
#include "platform/db/sqlite_rules.h"
#include "platform/reports_db.h"

namespace cv {
namespace {

using namespace cv::db;

// What a query runs on.
class Source {
 public:
  virtual ~Source() = default;
  virtual sqlite3* db() = 0;
  // Makes the tables named in the query available; looks_up tells that the
  // query binds values, as the lookups of single codes do.
  virtual void prepare(const std::vector<std::string>& names, bool looks_up) = 0;
  virtual std::optional<std::string> resolve(const std::string& name) = 0;
  virtual bool select_only() const = 0;
  // Whether the connection keeps a read transaction open between queries.
  virtual bool in_read_transaction() const = 0;
  // Called before a statement that changes the database runs; true when
  // what prepare made had to go, so statements prepared since must go too.
  virtual bool before_write() { return false; }
};

// Runs one statement and reads its rows, for the little queries that look
// at a file's schema. Failures give an empty result.
template <typename F>
void for_each_row(sqlite3* db, const std::string& sql, const std::vector<std::string>& params,
                  F&& row) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return;
  Statement stmt(st);
  for (size_t i = 0; i < params.size(); ++i)
    sqlite3_bind_text(st, static_cast<int>(i) + 1, params[i].c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) row(st);
}

std::string text_column(sqlite3_stmt* st, int i) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return t ? t : "";
}

bool exec_quietly(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Copies, in the connection's temporary schema, of the lookup tables whose
// key the file keeps without a usable index (a user's own file often has
// none): each copy has the table's name, columns and collations, and an
// index on the key, so it takes the place of the table for the lookups of
// this connection, which otherwise would read the whole table for every
// code. A copy that cannot be made leaves the table to be read as it is.
class KeyedCopies {
 public:
  explicit KeyedCopies(std::vector<KeyedColumn> keys) : keys_(std::move(keys)) {}

  void provide(sqlite3* db, const std::vector<std::string>& names) {
    for (const KeyedColumn& key : keys_) {
      const std::string folded = fold(key.table);
      if (looked_at_.count(folded) || !names_table(names, key.table)) continue;
      looked_at_.insert(folded);
      const auto table = table_spelling(db, key.table);
      if (!table || has_usable_index(db, *table, key.column)) continue;
      if (copy(db, *table, key.column)) copies_.push_back(*table);
    }
  }

  // Drops every copy, so that a change reaches the file's own table; the
  // next lookup copies the table again.
  bool drop_all(sqlite3* db) {
    looked_at_.clear();
    if (copies_.empty()) return false;
    for (const std::string& t : copies_) exec_quietly(db, "DROP TABLE temp." + quote_identifier(t));
    copies_.clear();
    return true;
  }

 private:
  // The names of a query are single words or bracketed names; a qualified
  // name comes as its parts.
  static bool names_table(const std::vector<std::string>& names, const std::string& table) {
    for (const std::string& n : names)
      if (iequals(n, table)) return true;
    return false;
  }

  static std::optional<std::string> table_spelling(sqlite3* db, const std::string& table) {
    std::optional<std::string> found;
    for_each_row(db,
                 "SELECT name FROM main.sqlite_master WHERE type IN ('table', 'view') AND "
                 "name = ?1 COLLATE NOCASE",
                 {table}, [&](sqlite3_stmt* st) { found = text_column(st, 0); });
    return found;
  }

  // Whether SQLite finds the rows of one key in the file's table through an
  // index (its plan searches instead of scanning).
  static bool has_usable_index(sqlite3* db, const std::string& table, const std::string& column) {
    bool search = false, known_column = false;
    for_each_row(db,
                 "EXPLAIN QUERY PLAN SELECT 1 FROM main." + quote_identifier(table) + " WHERE " +
                     quote_identifier(column) + " = ?1",
                 {""}, [&](sqlite3_stmt* st) {
                   known_column = true;
                   if (starts_with(text_column(st, 3), "SEARCH")) search = true;
                 });
    // A table without that column has nothing to key (and the query fails
    // on the table itself, as it should).
    return search || !known_column;
  }

  // The column definitions of a table as written in the file, collations
  // included; empty for a view, whose columns are copied as they come.
  static std::string column_definitions(sqlite3* db, const std::string& table) {
    std::string defs;
    bool complete = true;
    for_each_row(
        db, "SELECT name FROM pragma_table_info(?1, 'main')", {table}, [&](sqlite3_stmt* st) {
          const std::string name = text_column(st, 0);
          const char* type = nullptr;
          const char* collation = nullptr;
          if (sqlite3_table_column_metadata(db, "main", table.c_str(), name.c_str(), &type,
                                            &collation, nullptr, nullptr, nullptr) != SQLITE_OK) {
            complete = false;
            return;
          }
          defs += (defs.empty() ? "" : ", ") + quote_identifier(name) + " " + (type ? type : "") +
                  " COLLATE " + quote_identifier(collation ? collation : "BINARY");
        });
    return complete ? defs : std::string();
  }

  static bool copy(sqlite3* db, const std::string& table, const std::string& column) {
    const std::string name = quote_identifier(table);
    const std::string defs = column_definitions(db, table);
    const bool made =
        defs.empty()
            ? exec_quietly(db, "CREATE TEMP TABLE " + name + " AS SELECT * FROM main." + name)
            : exec_quietly(db, "CREATE TEMP TABLE " + name + " (" + defs + ")") &&
                  exec_quietly(db, "INSERT INTO temp." + name + " SELECT * FROM main." + name);
    if (made && create_key_index(db, "temp." + quote_identifier(table + " key"), name,
                                 quote_identifier(column)) == SQLITE_OK)
      return true;
    exec_quietly(db, "DROP TABLE IF EXISTS temp." + name);
    return false;
  }

  std::vector<KeyedColumn> keys_;
  std::set<std::string> looked_at_;  // folded table names
  std::vector<std::string> copies_;  // table names as the file spells them
};

class SqliteSource : public Source {
 public:
  SqliteSource(const std::string& path, std::vector<KeyedColumn> keys) : copies_(std::move(keys)) {
    sqlite3* db = nullptr;
    // Shared and writable; SQLite opens a write-protected file for reading.
    // The connection is only ever used by one thread at a time.
    const int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(db);
    if (rc != SQLITE_OK) throw open_error_from_sqlite(db, rc);
    sqlite3_busy_timeout(db, 2000);
    if (install_jet_rules(db) != SQLITE_OK) throw open_error_from_sqlite(db, SQLITE_ERROR);
    // Reading the schema shows a damaged file now rather than at the first query.
    const int check =
        sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
    if (check != SQLITE_OK) throw open_error_from_sqlite(db, check);
    // The keyed copies live in memory.
    exec_quietly(db, "PRAGMA temp_store = MEMORY");
    // The lookups between open and close read in one transaction.
    reading_.emplace(db);
  }

  sqlite3* db() override { return db_.get(); }
  void prepare(const std::vector<std::string>& names, bool looks_up) override {
    if (looks_up) copies_.provide(db_.get(), names);
  }
  bool select_only() const override { return false; }
  bool in_read_transaction() const override { return true; }
  bool before_write() override { return copies_.drop_all(db_.get()); }

  // Only names with letters beyond ASCII come here; read the schema once.
  std::optional<std::string> resolve(const std::string& name) override {
    if (!schema_read_) read_schema();
    const auto it = spelling_.find(fold(name));
    if (it == spelling_.end()) return std::nullopt;
    return it->second;
  }

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
  };

  void read_schema() {
    schema_read_ = true;
    for_each_row(db_.get(),
                 "SELECT m.name, p.name FROM sqlite_master AS m "
                 "LEFT JOIN pragma_table_info(m.name) AS p WHERE m.type IN ('table', 'view')",
                 {}, [&](sqlite3_stmt* st) {
                   for (int i = 0; i < 2; ++i)
                     if (sqlite3_column_type(st, i) != SQLITE_NULL)
                       spelling_.emplace(fold(text_column(st, i)), text_column(st, i));
                 });
  }

  std::unique_ptr<sqlite3, Closer> db_;
  KeyedCopies copies_;
  std::optional<ReadTransaction> reading_;  // ended before db_ is closed
  bool schema_read_ = false;
  std::map<std::string, std::string> spelling_;
};

class JetSource : public Source {
 public:
  JetSource(const std::string& path, std::vector<KeyedColumn> keys)
      : file_(cached_jet_file(path)), keys_(std::move(keys)) {}
  sqlite3* db() override { return file_->db(); }
  void prepare(const std::vector<std::string>& names, bool) override {
    file_->load_named(names);
    for (const KeyedColumn& key : keys_) file_->index_column(key.table, key.column);
  }
  std::optional<std::string> resolve(const std::string& name) override {
    return file_->resolve(name);
  }
  bool select_only() const override { return true; }
  // The tables live in memory, loaded as queries name them: nothing to lock.
  bool in_read_transaction() const override { return false; }

 private:
  std::shared_ptr<JetFile> file_;
  std::vector<KeyedColumn> keys_;
};

// Statements kept per open connection at most; a program that sends ever
// new texts starts afresh when it reaches this many.
constexpr size_t max_kept_statements = 64;

class Engine : public ReportsDb {
 public:
  explicit Engine(const EngineOptions& options) : options_(options) {}
  ~Engine() override { close(); }

  void open(const std::string& native_path) override {
    close();
    switch (detect_db_format(native_path)) {
      case DbFormat::Sqlite:
        source_ = std::make_unique<SqliteSource>(native_path, options_.lookup_keys);
        break;
      case DbFormat::Jet3:
      case DbFormat::Jet4:
      case DbFormat::Ace:
        source_ = std::make_unique<JetSource>(native_path, options_.lookup_keys);
        break;
      default: throw unrecognized_format_error();
    }
  }

  // The statements of a connection go with it.
  void close() override {
    statements_.clear();
    source_.reset();
  }
  bool is_open() const override { return source_ != nullptr; }

  std::unique_ptr<Recordset> query(const std::string& sql,
                                   const std::vector<std::string>& params) override {
    std::unique_ptr<Recordset> result;
    with_statement(sql, !params.empty(), [&](sqlite3_stmt* stmt, const QueryOptions& options) {
      result = run_statement(source_->db(), stmt, params, options);
    });
    return result;
  }

  void stream(const std::string& sql, const std::vector<std::string>& params,
              RowSink& sink) override {
    with_statement(sql, !params.empty(), [&](sqlite3_stmt* stmt, const QueryOptions& options) {
      stream_statement(source_->db(), stmt, params, options, sink);
    });
  }

 private:
  // A read-only statement is translated and prepared once per connection
  // and run again, reset and with new values, for every later query of the
  // same text: a read looks up thousands of codes with one text.
  template <class Run>
  void with_statement(const std::string& sql, bool looks_up, Run&& run) {
    if (!source_) throw not_open_error();
    const QueryOptions options{.select_only = options_.select_only || source_->select_only(),
                               .in_read_transaction = source_->in_read_transaction(),
                               .max_steps = options_.max_steps};
    if (const auto kept = statements_.find(sql); kept != statements_.end()) {
      run(kept->second.get(), options);
      return;
    }
    Statement stmt = translate_and_prepare(sql, looks_up);
    if (!is_read_only(stmt.get())) {
      if (!options.select_only && source_->before_write()) {
        statements_.clear();
        stmt = translate_and_prepare(sql, false);
      }
      run(stmt.get(), options);
      return;
    }
    if (statements_.size() >= max_kept_statements) statements_.clear();
    sqlite3_stmt* raw = stmt.get();
    statements_.emplace(sql, std::move(stmt));
    run(raw, options);
  }

  Statement translate_and_prepare(const std::string& sql, bool looks_up) {
    const std::vector<Token> tokens = tokenize_jet_sql(sql);
    if (is_blank(tokens)) throw empty_query_error();
    source_->prepare(names_in(tokens), looks_up);
    Source& src = *source_;
    const std::string translated =
        to_sqlite_sql(tokens, [&src](const std::string& name) { return src.resolve(name); });
    return prepare_statement(source_->db(), translated);
  }

  EngineOptions options_;
  std::unique_ptr<Source> source_;
  std::unordered_map<std::string, Statement> statements_;  // by query text
};

}  // namespace

namespace db {
std::unique_ptr<ReportsDb> make_engine(const EngineOptions& options) {
  return std::make_unique<Engine>(options);
}
}  // namespace db

void ReportsDb::stream(const std::string& sql, const std::vector<std::string>& params,
                       RowSink& sink) {
  auto rs = query(sql, params);
  std::vector<std::string> names;
  for (int i = 0; i < rs->column_count(); ++i) names.push_back(rs->column_name(i));
  sink.columns(names);
  std::vector<std::optional<std::string>> values;
  for (rs->move_first(); !rs->eof(); rs->move_next()) {
    values.clear();
    for (int i = 0; i < rs->column_count(); ++i) values.push_back(rs->value(i));
    sink.row(values);
  }
}

std::unique_ptr<ReportsDb> make_reports_db() {
  return db::make_engine({});
}

}  // namespace cv
