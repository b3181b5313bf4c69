/*
 * Reads Jet database files through libmdb and serves their tables from an in-memory SQLite
 * database. Opening a JetFile reads only the list of user tables; load_named later copies the
 * tables a query needs, rows and all, and index_column can then index a loaded one. Names and text
 * are converted from UTF-8 to code page 1252 on the way in, and names are looked up in folded
 * form. cached_jet_file shares one JetFile per path for as long as the file's stamp stays the
 * same.
 */
#include "platform/db/jet_file.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <mutex>

#include "base/text.h"
#include "platform/db/db_errors.h"
#include "platform/db/jet_sql.h"
#include "platform/db/mdb_library.h"
#include "platform/db/sqlite_query.h"
#include "platform/db/sqlite_rules.h"

namespace cv::db {
namespace {

const MdbLibrary& lib() {
  return mdb_library();
}

constexpr size_t bind_size = 64 * 1024;  // longest memo text kept whole
// Counts the completed table copies of all JetFile objects together; a failed copy is not counted.
long table_loads = 0;

enum class Kind { Integer, Boolean, Real, Text, Blob };

// Types not listed, dates and memos among them, are kept as text.
Kind kind_of(int col_type) {
  switch (col_type) {
    case MDB_BOOL: return Kind::Boolean;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: return Kind::Integer;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC: return Kind::Real;
    case MDB_BINARY:
    case MDB_OLE: return Kind::Blob;
    default: return Kind::Text;
  }
}

// The collation becomes the text column's default, so comparisons use it without the query naming
// it.
const char* sql_type(Kind k) {
  switch (k) {
    case Kind::Integer:
    case Kind::Boolean: return "INTEGER";
    case Kind::Real: return "REAL";
    case Kind::Blob: return "BLOB";
    default: return "TEXT COLLATE NOCASE";
  }
}

void exec(sqlite3* db, const std::string& sql) {
  char* msg = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  // Can be freed before the check, because error_from_sqlite takes the message from db. Freeing a
  // null pointer does nothing.
  sqlite3_free(msg);
  if (rc != SQLITE_OK) throw error_from_sqlite(db, rc);
}

template <typename T>
bool parse_number(std::string s, T& out) {
  // The first pass takes the text as it is, the second with commas turned into points: "3,5" stops
  // at the comma, then "3.5" is read whole. Text left over after the number counts as failure, and
  // out may then hold a partial value, so callers must look at the result.
  for (int pass = 0; pass < 2; ++pass) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec == std::errc() && end == s.data() + s.size()) return true;
    // A number written with the locale's decimal comma.
    for (char& c : s)
      if (c == ',') c = '.';
  }
  return false;
}

void bind_text(sqlite3_stmt* st, int i, const std::string& s) {
  // SQLITE_TRANSIENT makes SQLite take its own copy, so s may be gone before the statement runs.
  sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// One value as libmdb gave it (text; an empty value is a NULL).
void bind_value(sqlite3_stmt* st, int i, Kind kind, const std::string& raw) {
  long long n = 0;
  double d = 0;
  switch (kind) {
    case Kind::Boolean:
      sqlite3_bind_int(st, i, raw == "0" ? 0 : -1);  // Jet's True is -1
      return;
    case Kind::Integer:
      if (parse_number(raw, n)) return void(sqlite3_bind_int64(st, i, n));
      break;
    case Kind::Real:
      if (parse_number(raw, d)) return void(sqlite3_bind_double(st, i, d));
      break;
    case Kind::Blob:
      sqlite3_bind_blob(st, i, raw.data(), static_cast<int>(raw.size()), SQLITE_TRANSIENT);
      return;
    default: break;
  }
  // Numbers that could not be parsed end up here too and are stored as text, which SQLite accepts
  // in a numeric column.
  bind_text(st, i, utf8_to_cp1252(raw));
}

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

struct TableDeleter {
  void operator()(MdbTableDef* t) const { lib().free_tabledef(t); }
};

// Guards the map of cached files, not the JetFile objects handed out from it.
std::mutex cache_mutex;
std::map<std::string, std::shared_ptr<JetFile>>& cache() {
  static std::map<std::string, std::shared_ptr<JetFile>> files;
  return files;
}

}  // namespace

// Owns the libmdb handle and the catalog entries. The pointers in tables point into entries, so an
// entry must not be removed while its name is still listed.
struct JetFile::Impl {
  MdbHandle* mdb = nullptr;
  std::vector<std::unique_ptr<MdbCatalogEntry>> entries;  // the user tables
  std::map<std::string, MdbCatalogEntry*> tables;         // folded name -> entry
  std::vector<std::string> names;                         // in catalog order

  ~Impl() {
    // The handle is null when the constructor failed to open the file.
    if (mdb) lib().close(mdb);
  }
};

namespace {

// One column of a libmdb table bound to a buffer of its own.
struct BoundColumn {
  // libmdb keeps the addresses of this buffer and of len while rows are fetched, so a bound column
  // must not be copied over, resized or moved.
  std::vector<char> buffer = std::vector<char>(bind_size + 1);
  int len = 0;
  std::string text() const { return len > 0 ? std::string(buffer.data()) : std::string(); }
};

bool bind_by_name(MdbTableDef* table, const char* name, BoundColumn& col) {
  // Bound columns are numbered from 1, so a result above 0 means that the column was found.
  return lib().bind_column_by_name(table, const_cast<gchar*>(name), col.buffer.data(), &col.len) >
         0;
}

long long number_or_zero(const std::string& s) {
  // A partly read number is dropped as well: "12x" gives 0, not 12.
  long long n = 0;
  return parse_number(s, n) ? n : 0;
}

// The catalog entries of the file's user tables, read from the system table
// MSysObjects (always at page 2). libmdb's own catalog reader also decodes
// every object's property blob, which the engine needs not and on which
// libmdb loops without end, taking memory, when the blob is damaged.
std::vector<std::unique_ptr<MdbCatalogEntry>> read_user_tables(MdbHandle* mdb) {
  // A hand-made entry stands in for the catalog's. It is declared before table so that it is
  // destroyed after it.
  MdbCatalogEntry objects{};
  objects.mdb = mdb;
  objects.object_type = MDB_TABLE;
  objects.table_pg = 2;
  std::snprintf(objects.object_name, sizeof objects.object_name, "%s", "MSysObjects");
  std::unique_ptr<MdbTableDef, TableDeleter> table(lib().read_table(&objects));
  if (!table || !lib().read_columns(table.get())) throw corrupt_error();
  BoundColumn id, name, type, flags;
  if (!bind_by_name(table.get(), "Id", id) || !bind_by_name(table.get(), "Name", name) ||
      !bind_by_name(table.get(), "Type", type) || !bind_by_name(table.get(), "Flags", flags))
    throw corrupt_error();
  std::vector<std::unique_ptr<MdbCatalogEntry>> entries;
  lib().rewind_table(table.get());
  while (lib().fetch_row(table.get())) {
    // Other kinds of object share this system table; an empty type reads as 0 and is passed over
    // too.
    if (number_or_zero(type.text()) != MDB_TABLE) continue;
    auto entry = std::make_unique<MdbCatalogEntry>();
    entry->mdb = mdb;
    // A name too long for the field is cut and still ends in a NUL.
    std::snprintf(entry->object_name, sizeof entry->object_name, "%s", name.text().c_str());
    entry->object_type = MDB_TABLE;
    // The low 24 bits of the Id are the page of the table's definition. The mask also handles
    // negative Ids: -2147483643 is 0x80000005 in 32 bits and gives page 5.
    entry->table_pg = static_cast<unsigned long>(number_or_zero(id.text()) & 0x00FFFFFF);
    entry->flags = static_cast<int>(number_or_zero(flags.text()));
    // Comes after the fields are filled in, because the test works on the entry's type and flags.
    if (lib().is_user_table(entry.get())) entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

JetFile::JetFile(const std::string& path, FileStamp stamp)
    : stamp_(stamp), impl_(std::make_unique<Impl>()) {
  impl_->mdb = lib().open(path.c_str(), MDB_NOFLAGS);
  if (!impl_->mdb) throw corrupt_error();
  // Must not exceed what the column buffers hold; they are allocated with bind_size + 1 bytes.
  lib().set_bind_size(impl_->mdb, bind_size);
  // Year first and padded with zeros, so that dates kept as text sort in order of time.
  lib().set_date_fmt(impl_->mdb, "%Y-%m-%d %H:%M:%S");
  lib().set_shortdate_fmt(impl_->mdb, "%Y-%m-%d");
  // bind_value compares a Boolean with "0", so libmdb has to give digits rather than words.
  lib().set_boolean_fmt_numbers(impl_->mdb);
  impl_->entries = read_user_tables(impl_->mdb);
  for (const auto& entry : impl_->entries) {
    const std::string name = utf8_to_cp1252(entry->object_name);
    // When two names fold to the same key, the first in the catalog wins and the second is not
    // listed.
    if (impl_->tables.emplace(fold(name), entry.get()).second) impl_->names.push_back(name);
  }
  sqlite3* mem = nullptr;
  const int rc =
      sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Taken over before rc is checked: SQLite usually hands out a connection even when opening
  // fails, and it must be closed after its message has been read.
  mem_.reset(mem);
  if (rc != SQLITE_OK) throw open_error_from_sqlite(mem, rc);
  if (install_jet_rules(mem) != SQLITE_OK) throw open_error_from_sqlite(mem, SQLITE_ERROR);
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
JetFile::~JetFile() = default;

void JetFile::Closer::operator()(sqlite3* db) const {
  // sqlite3_close refuses while a statement is still unfinalized, so all statements on db must be
  // gone by now.
  sqlite3_close(db);
}

void JetFile::load_named(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string key = fold(name);
    // Names the file does not have are skipped without an error, and so are repeats: "Orders"
    // followed by "orders" copies the table once.
    if (impl_->tables.count(key) && !loaded_keys_.count(key)) load(key);
  }
}

namespace {

// The columns of a libmdb table, with the SQLite kind each is kept as.
struct Shape {
  std::vector<std::string> columns;
  std::vector<Kind> kinds;
};

Shape shape_of(MdbTableDef* table) {
  Shape shape;
  for (unsigned i = 0; i < table->num_cols; ++i) {
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
    shape.columns.push_back(utf8_to_cp1252(col->name));
    shape.kinds.push_back(kind_of(col->col_type));
  }
  return shape;
}

std::string create_sql(const std::string& name, const Shape& shape) {
  std::string sql = "CREATE TABLE " + quote_identifier(name) + " (";
  for (size_t i = 0; i < shape.columns.size(); ++i)
    sql += (i ? ", " : "") + quote_identifier(shape.columns[i]) + " " + sql_type(shape.kinds[i]);
  return sql + ")";
}

std::string insert_sql(const std::string& name, size_t ncols) {
  std::string sql = "INSERT INTO " + quote_identifier(name) + " VALUES (";
  // Three columns give "?, ?, ?". The order is that of the Shape, which bind_row follows.
  for (size_t i = 0; i < ncols; ++i) sql += i ? ", ?" : "?";
  return sql + ")";
}

// The values libmdb has bound for the current row, each column into its
// buffer. libmdb gives no length for a NULL (nor for an empty text, which
// it cannot tell from NULL): both are stored as NULL.
void bind_row(MdbHandle* mdb, MdbTableDef* table, const Shape& shape,
              const std::vector<std::vector<char>>& buffers, const std::vector<int>& lens,
              sqlite3_stmt* st) {
  for (size_t i = 0; i < shape.kinds.size(); ++i) {
    const int at = static_cast<int>(i) + 1;
    if (lens[i] <= 0) {
      sqlite3_bind_null(st, at);
      continue;
    }
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
    if (col->col_type == MDB_OLE) {  // the buffer holds where the object is, not the object
      size_t size = 0;
      // The object comes in memory that libmdb allocated, so it is copied and then freed. If
      // nothing could be read, an empty blob is stored, not a NULL.
      void* data = lib().ole_read_full(mdb, col, &size);
      const std::string bytes(data ? static_cast<const char*>(data) : "", data ? size : 0);
      lib().free(data);
      bind_value(st, at, Kind::Blob, bytes);
      continue;
    }
    // The length, not a terminating NUL, ends the value, so binary data with zero bytes stays
    // whole. The limit keeps the read inside the buffer.
    const size_t n = std::min(static_cast<size_t>(lens[i]), bind_size);
    bind_value(st, at, shape.kinds[i], std::string(buffers[i].data(), n));
  }
}

// Copies every row of the libmdb table into the SQLite table of that name.
void copy_rows(MdbHandle* mdb, MdbTableDef* table, const Shape& shape, const std::string& name,
               sqlite3* mem) {
  const size_t ncols = shape.columns.size();
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(mem, insert_sql(name, ncols).c_str(), -1, &raw, nullptr) != SQLITE_OK)
    throw error_from_sqlite(mem, SQLITE_ERROR);
  std::unique_ptr<sqlite3_stmt, StatementDeleter> st(raw);

  // Sized in full before binding, since libmdb holds on to these addresses and a later resize
  // would leave it writing to freed memory. Each column takes 65,537 bytes, about 6.5 MB for a
  // hundred columns.
  std::vector<std::vector<char>> buffers(ncols, std::vector<char>(bind_size + 1));
  std::vector<int> lens(ncols);
  for (size_t i = 0; i < ncols; ++i)
    lib().bind_column(table, static_cast<int>(i) + 1, buffers[i].data(), &lens[i]);
  lib().rewind_table(table);
  while (lib().fetch_row(table)) {
    bind_row(mdb, table, shape, buffers, lens, st.get());
    const int rc = sqlite3_step(st.get());
    if (rc != SQLITE_DONE) throw error_from_sqlite(mem, rc);
    // Makes the statement ready for the next row. Old bindings survive a reset, but bind_row sets
    // every parameter again.
    sqlite3_reset(st.get());
  }
}

}  // namespace

void JetFile::load(const std::string& key) {
  // key must be a folded name from tables, as load_named makes sure; at() throws on any other.
  MdbCatalogEntry* entry = impl_->tables.at(key);
  const std::string name = utf8_to_cp1252(entry->object_name);
  std::unique_ptr<MdbTableDef, TableDeleter> table(lib().read_table(entry));
  if (!table || !lib().read_columns(table.get())) throw damaged_table_error(name);
  const Shape shape = shape_of(table.get());

  // Stays outside the try block: if the table cannot be created, there is nothing of this load to
  // drop.
  exec(mem_.get(), create_sql(name, shape));
  try {
    exec(mem_.get(), "BEGIN");
    copy_rows(impl_->mdb, table.get(), shape, name, mem_.get());
    exec(mem_.get(), "COMMIT");
  } catch (...) {
    // ROLLBACK removes the rows, but the table was created before BEGIN and needs its own DROP.
    // Results are ignored here so that the first error is the one passed on.
    sqlite3_exec(mem_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_exec(mem_.get(), ("DROP TABLE IF EXISTS " + quote_identifier(name)).c_str(), nullptr,
                 nullptr, nullptr);
    throw;
  }
  // Recorded only after the commit, so a table that failed can be tried again. A table's spelling
  // replaces an earlier one for the same folded name, while a column's only fills a gap.
  spelling_[key] = name;
  for (const std::string& c : shape.columns) spelling_.emplace(fold(c), c);
  columns_[key] = shape.columns;
  loaded_.push_back(name);
  loaded_keys_.insert(key);
  ++table_loads;
}

void JetFile::index_column(const std::string& table, const std::string& column) {
  const std::string key = fold(table);
  const auto cols = columns_.find(key);
  // Only loaded tables have an entry here, so for others the call does nothing; load the table
  // before asking for its index.
  if (cols == columns_.end()) return;
  // The line break keeps the two parts apart: "ab" with "c" and "a" with "bc" give different keys.
  const std::string index_key = key + '\n' + fold(column);
  if (indexed_.count(index_key)) return;
  for (const std::string& c : cols->second) {
    if (!iequals(c, column)) continue;
    // indexed_ grows by one with each index made, so the names run "key 1", "key 2" and do not
    // repeat within this database.
    const std::string index_name = "key " + std::to_string(indexed_.size() + 1);
    const int rc = create_key_index(
        mem_.get(), quote_identifier(index_name),
        quote_identifier(utf8_to_cp1252(impl_->tables.at(key)->object_name)), quote_identifier(c));
    if (rc != SQLITE_OK) throw error_from_sqlite(mem_.get(), rc);
    indexed_.insert(index_key);
    return;
  }
}

std::optional<std::string> JetFile::resolve(const std::string& name) const {
  // Knows the tables loaded so far and their columns; a table still only in the catalog is not
  // found.
  const auto it = spelling_.find(fold(name));
  if (it == spelling_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> JetFile::table_names() const {
  return impl_->names;
}
std::vector<std::string> JetFile::loaded_tables() const {
  return loaded_;
}
long JetFile::loads() {
  return table_loads;
}

std::shared_ptr<JetFile> cached_jet_file(const std::string& path) {
  // Read before the file is opened: if the file changes in between, the older stamp is kept, no
  // longer matches on the next call, and the file is read again.
  const FileStamp stamp = file_stamp(path);
  std::lock_guard lock(cache_mutex);
  auto& files = cache();
  auto it = files.find(path);
  if (it != files.end() && it->second->stamp() == stamp) return it->second;
  // Removed before the new one is opened, so a failure leaves no outdated entry. Callers still
  // holding the old JetFile keep it alive through their shared_ptr.
  if (it != files.end()) files.erase(it);
  auto file = std::make_shared<JetFile>(path, stamp);
  files[path] = file;
  return file;
}

void clear_jet_cache() {
  std::lock_guard lock(cache_mutex);
  // Files in use elsewhere live on until their last holder lets go; the next request opens the
  // path anew.
  cache().clear();
}

}  // namespace cv::db
