#include "platform/db/sqlite_rules.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

#include "base/text.h"
#include "platform/db/db_errors.h"
#include "platform/db/jet_like.h"

namespace cv::db {
namespace {

std::string_view text_of(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

void delete_pattern(void* p) {
  delete static_cast<JetPattern*>(p);
}

// like(pattern, text): SQLite calls it for "text LIKE pattern". The compiled
// pattern is kept with the statement while the pattern argument is constant.
void like_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
    return;  // NULL result
  auto* pattern = static_cast<JetPattern*>(sqlite3_get_auxdata(ctx, 0));
  try {
    if (!pattern) {
      pattern = new JetPattern(text_of(argv[0]));
      sqlite3_set_auxdata(ctx, 0, pattern, delete_pattern);
      // SQLite may have deleted it at once when it cannot keep it.
      pattern = static_cast<JetPattern*>(sqlite3_get_auxdata(ctx, 0));
      if (!pattern) {
        sqlite3_result_int(ctx, JetPattern(text_of(argv[0])).matches(text_of(argv[1])));
        return;
      }
    }
    sqlite3_result_int(ctx, pattern->matches(text_of(argv[1])));
  } catch (const DbError&) {
    sqlite3_result_error(ctx, invalid_pattern_text, -1);
  }
}

// Jet has no ESCAPE clause; refuse it rather than apply another dialect.
void like_escape_function(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_error(ctx, "LIKE with ESCAPE is not supported", -1);
}

int nocase_compare(void*, int na, const void* a, int nb, const void* b) {
  const auto* pa = static_cast<const char*>(a);
  const auto* pb = static_cast<const char*>(b);
  const int n = std::min(na, nb);
  for (int i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(cp1252_upper(pa[i]));
    const auto cb = static_cast<unsigned char>(cp1252_upper(pb[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

}  // namespace

int install_jet_rules(sqlite3* db) {
  // A name in double quotes is a name and nothing else: SQLite would read
  // one it cannot find as a text value, so that a misspelt [Field] gave
  // rows of that text instead of a failure. (Jet's "text" values reach
  // SQLite in single quotes.) The schema of a file is still read as written.
  int rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function(db, "like", 2, flags, nullptr, like_function, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function(db, "like", 3, flags, nullptr, like_escape_function, nullptr,
                                 nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, nocase_compare);
  return rc;
}

}  // namespace cv::db
