// Failure numbers and texts of the reports database engine. The numbers are
// those the desktop database engine gives for the same failures, so messages
// read as users know them.
#pragma once

#include <string>

#include "platform/reports_db.h"

struct sqlite3;

namespace cv::db {

namespace dberr {
constexpr int invalid_pattern = 93;
constexpr int reserved = 3000;
constexpr int no_current_record = 3021;
constexpr int file_not_found = 3024;
constexpr int read_only = 3027;
constexpr int io_error = 3043;
constexpr int invalid_path = 3044;
constexpr int corrupt = 3049;
constexpr int cannot_open = 3051;
constexpr int too_few_parameters = 3061;
constexpr int unknown_field = 3070;
constexpr int syntax_error = 3075;
constexpr int unknown_table = 3078;
constexpr int ambiguous_field = 3079;
constexpr int bad_bracketing = 3126;
constexpr int invalid_statement = 3129;
constexpr int query_stopped = 3059;
constexpr int characters_after_end = 3142;
constexpr int locked = 3260;
constexpr int item_not_found = 3265;
constexpr int unrecognized_format = 3343;
constexpr int not_open = 3420;
}  // namespace dberr

// Open failures: the caller shows the text immediately followed by the
// database's path, so these texts end where a path can follow.
DbError file_not_found_error();
DbError invalid_path_error();
DbError cannot_open_error();
DbError unrecognized_format_error();
DbError corrupt_error();

// Query failures.
DbError unknown_table_error(const std::string& name);
DbError empty_query_error();
DbError no_current_record_error();
DbError item_not_found_error();
DbError not_open_error();
DbError read_only_error();
// A statement that ran past its limit of engine steps (a recursive query
// that never ends).
DbError query_stopped_error(long long steps);

// The failure SQLite reported on db (rc is the failing call's result code)
// while a query ran, and while a file was opened.
DbError error_from_sqlite(sqlite3* db, int rc);
DbError open_error_from_sqlite(sqlite3* db, int rc);
// A table of a Jet file that libmdb could not read.
DbError damaged_table_error(const std::string& name);

// The text SQLite functions report for an invalid LIKE pattern.
inline constexpr const char* invalid_pattern_text = "Invalid pattern string";

}  // namespace cv::db
