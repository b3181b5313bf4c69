/*
 * Finds libmdb at run time and hands out a table of its functions. The first call of mdb_library
 * runs load, which tries several library names and looks up each function; later calls reuse the
 * outcome, whether it succeeded or not.
 */
#include "platform/db/mdb_library.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>

#include "platform/db/db_errors.h"

#ifndef CVGUI_LIBMDB_NAME
#define CVGUI_LIBMDB_NAME "libmdb.so.3"
#endif

namespace cv::db {
namespace {

template <typename F>
bool resolve(void* handle, const char* name, F& f) {
  // F is deduced from the struct member, so the pointer gets the type declared in the headers.
  f = reinterpret_cast<F>(::dlsym(handle, name));
  return f != nullptr;
}

std::optional<MdbLibrary> load() {
  void* h = nullptr;
  // RTLD_NOW makes a library with unresolved functions fail here, where the next name can be
  // tried, and not at a later call.
  for (const char* name : {CVGUI_LIBMDB_NAME, "libmdb.so.3", "libmdb.so"})
    if ((h = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
  if (!h) return std::nullopt;
  MdbLibrary l{};
  // GLib's g_free is found among libmdb's own dependencies.
  const bool ok = resolve(h, "mdb_open", l.open) && resolve(h, "mdb_close", l.close) &&
                  resolve(h, "mdb_set_bind_size", l.set_bind_size) &&
                  resolve(h, "mdb_set_date_fmt", l.set_date_fmt) &&
                  resolve(h, "mdb_set_shortdate_fmt", l.set_shortdate_fmt) &&
                  resolve(h, "mdb_set_boolean_fmt_numbers", l.set_boolean_fmt_numbers) &&
                  resolve(h, "mdb_read_table", l.read_table) &&
                  resolve(h, "mdb_read_columns", l.read_columns) &&
                  resolve(h, "mdb_free_tabledef", l.free_tabledef) &&
                  resolve(h, "mdb_bind_column", l.bind_column) &&
                  resolve(h, "mdb_bind_column_by_name", l.bind_column_by_name) &&
                  resolve(h, "mdb_rewind_table", l.rewind_table) &&
                  resolve(h, "mdb_fetch_row", l.fetch_row) &&
                  resolve(h, "mdb_is_user_table", l.is_user_table) &&
                  resolve(h, "mdb_ole_read_full", l.ole_read_full) && resolve(h, "g_free", l.free);
  if (!ok) return std::nullopt;  // the library stays loaded: nothing else uses it
  return l;
}

}  // namespace

const MdbLibrary& mdb_library() {
  static std::once_flag once;
  static std::optional<MdbLibrary> library;
  // A failed load returns normally, so call_once counts it as done and it is not tried again. The
  // throw stands outside because an exception leaving the lambda would make the next call load
  // anew.
  std::call_once(once, [] { library = load(); });
  if (!library) throw unrecognized_format_error();
  return *library;
}

}  // namespace cv::db
