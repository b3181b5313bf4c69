// The reports database engine: a SQLite file opened directly, or a Jet/ACE
// file whose tables are copied into memory as queries name them. Both run
// the Jet-dialect query texts through the same translation.
#include <sqlite3.h>

#include <map>
#include <optional>

#include "platform/db/db_errors.h"
#include "platform/db/db_file.h"
#include "platform/db/engine.h"
#include "platform/db/jet_file.h"
#include "platform/db/jet_sql.h"
#include "platform/db/sqlite_query.h"
#include "platform/db/sqlite_rules.h"
#include "platform/reports_db.h"
#include "base/text.h"

namespace cv {
namespace {

using namespace cv::db;

// What a query runs on.
class Source {
 public:
  virtual ~Source() = default;
  virtual sqlite3* db() = 0;
  // Makes the tables named in the query available.
  virtual void prepare(const std::vector<std::string>& names) = 0;
  virtual std::optional<std::string> resolve(const std::string& name) = 0;
  virtual bool select_only() const = 0;
  // Whether the connection keeps a read transaction open between queries.
  virtual bool in_read_transaction() const = 0;
};

class SqliteSource : public Source {
 public:
  explicit SqliteSource(const std::string& path) {
    sqlite3* db = nullptr;
    // Shared and writable; SQLite opens a write-protected file for reading.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    db_.reset(db);
    if (rc != SQLITE_OK) throw open_error_from_sqlite(db, rc);
    sqlite3_busy_timeout(db, 2000);
    if (install_jet_rules(db) != SQLITE_OK) throw open_error_from_sqlite(db, SQLITE_ERROR);
    // Reading the schema shows a damaged file now rather than at the first query.
    const int check =
        sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
    if (check != SQLITE_OK) throw open_error_from_sqlite(db, check);
    // The lookups between open and close read in one transaction.
    reading_.emplace(db);
  }

  sqlite3* db() override { return db_.get(); }
  void prepare(const std::vector<std::string>&) override {}
  bool select_only() const override { return false; }
  bool in_read_transaction() const override { return true; }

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
    const char* sql =
        "SELECT m.name, p.name FROM sqlite_master AS m "
        "LEFT JOIN pragma_table_info(m.name) AS p WHERE m.type IN ('table', 'view')";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql, -1, &st, nullptr) != SQLITE_OK) return;
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int i = 0; i < 2; ++i)
        if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i)))
          spelling_.emplace(fold(t), t);
    sqlite3_finalize(st);
  }

  std::unique_ptr<sqlite3, Closer> db_;
  std::optional<ReadTransaction> reading_;  // ended before db_ is closed
  bool schema_read_ = false;
  std::map<std::string, std::string> spelling_;
};

class JetSource : public Source {
 public:
  explicit JetSource(const std::string& path) : file_(cached_jet_file(path)) {}
  sqlite3* db() override { return file_->db(); }
  void prepare(const std::vector<std::string>& names) override { file_->load_named(names); }
  std::optional<std::string> resolve(const std::string& name) override {
    return file_->resolve(name);
  }
  bool select_only() const override { return true; }
  // The tables live in memory, loaded as queries name them: nothing to lock.
  bool in_read_transaction() const override { return false; }

 private:
  std::shared_ptr<JetFile> file_;
};

class Engine : public ReportsDb {
 public:
  explicit Engine(const EngineOptions& options) : options_(options) {}

  void open(const std::string& native_path) override {
    close();
    switch (detect_db_format(native_path)) {
      case DbFormat::Sqlite: source_ = std::make_unique<SqliteSource>(native_path); break;
      case DbFormat::Jet3:
      case DbFormat::Jet4:
      case DbFormat::Ace: source_ = std::make_unique<JetSource>(native_path); break;
      default: throw unrecognized_format_error();
    }
  }

  void close() override { source_.reset(); }
  bool is_open() const override { return source_ != nullptr; }

  std::unique_ptr<Recordset> query(const std::string& sql,
                                   const std::vector<std::string>& params) override {
    if (!source_) throw not_open_error();
    const std::vector<Token> tokens = tokenize_jet_sql(sql);
    if (is_blank(tokens)) throw empty_query_error();
    source_->prepare(names_in(tokens));
    Source& src = *source_;
    const std::string translated =
        to_sqlite_sql(tokens, [&src](const std::string& name) { return src.resolve(name); });
    const bool select_only = options_.select_only || source_->select_only();
    return run_sqlite_query(source_->db(), translated, params,
                            QueryOptions{.select_only = select_only,
                                         .in_read_transaction = source_->in_read_transaction()});
  }

 private:
  EngineOptions options_;
  std::unique_ptr<Source> source_;
};

}  // namespace

namespace db {
std::unique_ptr<ReportsDb> make_engine(const EngineOptions& options) {
  return std::make_unique<Engine>(options);
}
}  // namespace db

std::unique_ptr<ReportsDb> make_reports_db() {
  return db::make_engine({});
}

}  // namespace cv
