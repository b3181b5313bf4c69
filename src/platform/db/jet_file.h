// A Jet 3, Jet 4 or ACE file read with libmdb. Each table is copied, the
// first time a query names it, into an in-memory SQLite database that the
// queries then run on; tables no query names are never read (a reports
// database may also hold large result tables). Text is kept in
// Windows-1252, numbers stay numbers, dates become "YYYY-MM-DD hh:mm:ss".
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/db/db_file.h"

struct sqlite3;

namespace cv::db {

class JetFile {
 public:
  // Opens the file and reads its table list. Throws DbError.
  JetFile(const std::string& native_path, FileStamp stamp);
  ~JetFile();
  JetFile(const JetFile&) = delete;
  JetFile& operator=(const JetFile&) = delete;

  const FileStamp& stamp() const { return stamp_; }
  sqlite3* db() const { return mem_.get(); }

  // Loads every table of the file that one of the names names (without
  // regard to case) and that is not loaded yet. Throws DbError.
  void load_named(const std::vector<std::string>& names);
  // Gives the loaded table of that name (without regard to case) an index
  // on the column, once; a table not loaded or without that column is left
  // as it is. Throws DbError.
  void index_column(const std::string& table, const std::string& column);
  // The spelling of a loaded table or column name, matched without regard
  // to case.
  std::optional<std::string> resolve(const std::string& name) const;

  std::vector<std::string> table_names() const;    // the file's user tables
  std::vector<std::string> loaded_tables() const;  // in the order loaded

  // Tables loaded by every JetFile of the process so far.
  static long loads();

 private:
  struct Impl;
  void load(const std::string& key);

  struct Closer {
    void operator()(sqlite3* db) const;
  };

  FileStamp stamp_;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<sqlite3, Closer> mem_;
  std::vector<std::string> loaded_;
  std::set<std::string> loaded_keys_;            // folded table names
  std::map<std::string, std::string> spelling_;  // folded table or column name -> spelling
  std::map<std::string, std::vector<std::string>> columns_;  // folded table name -> columns
  std::set<std::string> indexed_;  // folded table and column names of the indexes made
};

// The process's copy of the Jet file at the path: reused while the file's
// size and modification time are unchanged, read anew otherwise.
std::shared_ptr<JetFile> cached_jet_file(const std::string& native_path);
void clear_jet_cache();

}  // namespace cv::db
