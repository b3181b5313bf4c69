/*
 * Builds the engine's failures as DbError values and leaves the throwing to the caller. Fixed
 * failures each have a small factory function, while two translators turn SQLite's own reports
 * into the same numbers. For a running query the message is examined before the result code,
 * because SQLite gives a missing table or column only the general code SQLITE_ERROR. For a failed
 * open the code alone picks the failure, and SQLite's message serves only as detail.
 */
#include "platform/db/db_errors.h"

#include <sqlite3.h>

#include <cstring>
#include <string_view>

#include "base/text.h"

namespace cv::db {

DbError file_not_found_error() {
  return DbError(dberr::file_not_found, "Could not find file ");
}
DbError invalid_path_error() {
  return DbError(dberr::invalid_path, "Not a valid path: ");
}
DbError cannot_open_error() {
  return DbError(dberr::cannot_open,
                 "Cannot open the file; it is in use or you need permission to read it: ");
}
DbError unrecognized_format_error() {
  return DbError(dberr::unrecognized_format, "Unrecognized database format: ");
}
DbError corrupt_error() {
  return DbError(dberr::corrupt,
                 "Cannot open the database; it is not a database this program recognizes, or "
                 "the file is damaged: ");
}

DbError unknown_table_error(const std::string& name) {
  return DbError(dberr::unknown_table, "Cannot find the input table or query '" + name +
                                           "'. Make sure it exists and that its name is "
                                           "spelled correctly.");
}
// Goes through the unknown-table failure with an empty name, so the user reads "query ''" under
// the same number.
DbError empty_query_error() {
  return unknown_table_error("");
}
DbError no_current_record_error() {
  return DbError(dberr::no_current_record, "No current record.");
}
DbError item_not_found_error() {
  return DbError(dberr::item_not_found, "Item not found in this collection.");
}
DbError not_open_error() {
  return DbError(dberr::not_open, "Object invalid or no longer set.");
}
DbError read_only_error() {
  return DbError(dberr::read_only, "Cannot update. Database or object is read-only.");
}
DbError query_stopped_error(long long steps) {
  return DbError(dberr::query_stopped,
                 "The query was stopped after " + std::to_string(steps) +
                     " steps of the database engine (a recursive query that does not end?).");
}

namespace {

// The part of msg after prefix, or nullopt.
bool after_prefix(std::string_view msg, std::string_view prefix, std::string& rest) {
  // rest is written only on a match, so a failed test leaves it unchanged and the next prefix can
  // be tried with the same string.
  if (!starts_with(msg, prefix)) return false;
  rest = std::string(msg.substr(prefix.size()));
  return true;
}

}  // namespace

DbError error_from_sqlite(sqlite3* db, int rc) {
  // Copied into a string at once, since SQLite may overwrite its message buffer on the next call
  // on db. Without a connection only the general text for rc is available.
  const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  // The low byte is the primary code; extended codes add detail above it. SQLITE_IOERR_READ is
  // 266, and 266 & 0xFF gives 10, SQLITE_IOERR.
  const int primary = rc & 0xFF;
  std::string rest;
  if (after_prefix(msg, "no such table: ", rest)) return unknown_table_error(rest);
  if (after_prefix(msg, "no such column: ", rest))
    return DbError(dberr::unknown_field, "The database engine does not recognize '" + rest +
                                             "' as a valid field name or expression.");
  if (after_prefix(msg, "ambiguous column name: ", rest))
    return DbError(dberr::ambiguous_field, "The specified field '" + rest +
                                               "' could refer to more than one table listed "
                                               "in the FROM clause of your SQL statement.");
  // The whole text must match, so the function that reports a bad pattern has to use this same
  // constant.
  if (msg == invalid_pattern_text) return DbError(dberr::invalid_pattern, msg);
  switch (primary) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return DbError(dberr::corrupt, "The database file is damaged (" + msg + ").");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return DbError(dberr::locked, "The database is locked by another user (" + msg + ").");
    case SQLITE_READONLY: return read_only_error();
    case SQLITE_IOERR: return DbError(dberr::io_error, "Disk or network error (" + msg + ").");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: return cannot_open_error();
    default: break;
  }
  // Syntax errors also arrive as plain SQLITE_ERROR, so only the wording tells them from other
  // failures.
  if (contains(msg, "syntax error") || contains(msg, "incomplete input") ||
      contains(msg, "unrecognized token"))
    return DbError(dberr::syntax_error, "Syntax error in query (" + msg + ").");
  // Whatever was not recognized keeps SQLite's own words under the general number.
  return DbError(dberr::reserved, msg);
}

// Every text chosen here ends in a colon and a space, ready for the path, which is why the query
// translator cannot stand in for it.
DbError open_error_from_sqlite(sqlite3* db, int rc) {
  switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return corrupt_error();
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return cannot_open_error();
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return DbError(dberr::locked, "The database is locked by another user: ");
    default: break;
  }
  const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return DbError(dberr::cannot_open, "Cannot open the database (" + msg + "): ");
}

DbError damaged_table_error(const std::string& name) {
  return DbError(dberr::corrupt,
                 "The table '" + name + "' cannot be read; the database file is damaged.");
}

}  // namespace cv::db
