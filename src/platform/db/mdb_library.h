// libmdb, the reader of Jet and ACE files, loaded the first time a Jet file
// is opened: a SQLite reports database, the usual case, never loads it nor
// the libraries it needs, so a start-up that reads none pays nothing for it.
#pragma once

// GLib first: mdbtools.h includes it inside extern "C", where GLib's C++
// parts cannot be.
#include <glib.h>
#include <mdbtools.h>

namespace cv::db {

// The libmdb (and GLib) functions the Jet reader calls.
struct MdbLibrary {
  decltype(&::mdb_open) open;
  decltype(&::mdb_close) close;
  decltype(&::mdb_set_bind_size) set_bind_size;
  decltype(&::mdb_set_date_fmt) set_date_fmt;
  decltype(&::mdb_set_shortdate_fmt) set_shortdate_fmt;
  decltype(&::mdb_set_boolean_fmt_numbers) set_boolean_fmt_numbers;
  decltype(&::mdb_read_table) read_table;
  decltype(&::mdb_read_columns) read_columns;
  decltype(&::mdb_free_tabledef) free_tabledef;
  decltype(&::mdb_bind_column) bind_column;
  decltype(&::mdb_bind_column_by_name) bind_column_by_name;
  decltype(&::mdb_rewind_table) rewind_table;
  decltype(&::mdb_fetch_row) fetch_row;
  decltype(&::mdb_is_user_table) is_user_table;
  decltype(&::mdb_ole_read_full) ole_read_full;
  decltype(&::g_free) free;
};

// Loads the library on the first call. Throws DbError (the database format
// is not one this program can read) when it cannot be loaded.
const MdbLibrary& mdb_library();

}  // namespace cv::db
