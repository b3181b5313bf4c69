// The Jet dialect translator and Jet's LIKE patterns. Query texts are
// tokenized, translated and run on an in-memory SQLite database with the
// engine's rules installed and lookup tables like the reports database's;
// patterns are compared with a plain reference matcher. Besides crashes it
// checks that translation never produces text the tokenizer cannot read
// back and that matching follows the pattern rules.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/db/db_errors.h"
#include "platform/db/jet_like.h"
#include "platform/db/jet_sql.h"
#include "platform/db/sqlite_query.h"
#include "platform/db/sqlite_rules.h"
#include "support/fuzz_support.h"

using cv::fuzz::check;

namespace {

int progress_steps = 0;  // progress callbacks of the current statement

sqlite3* lookup_db() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open_v2(":memory:", &d, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    cv::db::install_jet_rules(d);
    sqlite3_exec(d,
                 "CREATE TABLE Counties (COUNTY TEXT COLLATE NOCASE, FIPS TEXT COLLATE NOCASE);"
                 "INSERT INTO Counties VALUES ('The State of Nevada','32000'),('Clark','32003'),"
                 "('Washoe','32031'),('M\xC9XICO','99001'),(NULL,'00000');"
                 "CREATE TABLE \"Equipment Types\" (SCC TEXT COLLATE NOCASE, EQUIP TEXT, "
                 "CLASSIFICATION TEXT, \"Engine Type\" TEXT);"
                 "INSERT INTO \"Equipment Types\" VALUES ('2270002003','Pavers','Construction',"
                 "'Diesel'),('2260004015','Rotary Tillers','Lawn and Garden','2-Stroke'),"
                 "('2265004010','Lawn Mowers','Lawn and Garden','4-Stroke');",
                 nullptr, nullptr, nullptr);
    // Hostile queries may be slow or large: bound their work and their size.
    sqlite3_limit(d, SQLITE_LIMIT_LENGTH, 1 << 20);
    sqlite3_limit(d, SQLITE_LIMIT_SQL_LENGTH, 1 << 16);
    sqlite3_limit(d, SQLITE_LIMIT_COMPOUND_SELECT, 20);
    sqlite3_progress_handler(
        d, 1000, [](void* steps) { return ++*static_cast<int*>(steps) > 200 ? 1 : 0; },
        &progress_steps);
    return d;
  }();
  return db;
}

void query_properties(const std::string& sql, const std::vector<std::string>& params) {
  std::vector<cv::db::Token> tokens;
  try {
    tokens = cv::db::tokenize_jet_sql(sql);
  } catch (const cv::DbError&) {
    return;  // unclosed text or bracket: refused, as it should be
  }
  std::string out = cv::db::to_sqlite_sql(tokens);
  (void)cv::db::names_in(tokens);
  try {
    (void)cv::db::tokenize_jet_sql(out);
  } catch (const cv::DbError&) {
    check(false, "the translation is not readable text (unbalanced quotes or brackets)");
  }
  progress_steps = 0;
  try {
    auto rs = cv::db::run_sqlite_query(lookup_db(), out, params, {true});
    long n = rs->record_count();
    long seen = 0;
    for (rs->move_first(); !rs->eof(); rs->move_next()) {
      for (int i = 0; i < rs->column_count(); ++i) {
        (void)rs->value(i);
        (void)rs->field(rs->column_name(i));
      }
      ++seen;
    }
    check(seen == n, "walking the records visits record_count records");
    if (std::getenv("CVGUI_FUZZ_VERBOSE"))
      std::fprintf(stderr, "ran (%ld rows): %s\n", n, out.c_str());
    if (n > 0) {
      rs->move_last();
      check(!rs->eof(), "move_last lands on a record");
    }
  } catch (const cv::DbError&) {
  }
}

// A plain matcher for patterns without classes: '*' any text, '?' one
// character, '#' one digit, anything else itself without regard to case.
bool reference_like(const std::string& t, const std::string& p) {
  std::vector<char> row(t.size() + 1, 0), next(t.size() + 1, 0);
  row[0] = 1;
  for (size_t k = 1; k <= t.size(); ++k) row[k] = 0;
  for (char c : p) {
    std::fill(next.begin(), next.end(), 0);
    for (size_t k = 0; k <= t.size(); ++k) {
      if (!row[k]) continue;
      if (c == '*') {
        for (size_t m = k; m <= t.size(); ++m) next[m] = 1;
        break;
      }
      if (k == t.size()) continue;
      char x = t[k];
      bool one = c == '?' || (c == '#' && x >= '0' && x <= '9') ||
                 (c != '#' && cv::cp1252_upper(c) == cv::cp1252_upper(x));
      if (one) next[k + 1] = 1;
    }
    row.swap(next);
  }
  return row[t.size()];
}

// The text as a pattern that matches exactly it: the characters with a
// meaning of their own put into a class of one.
std::string literal_pattern(const std::string& t) {
  std::string p;
  for (char c : t) {
    if (c == '*' || c == '?' || c == '#' || c == '[')
      p += std::string("[") + c + "]";
    else
      p += c;
  }
  return p;
}

void like_properties(const std::string& pattern, const std::string& text) {
  bool got;
  try {
    got = cv::db::jet_like(text, pattern);
  } catch (const cv::DbError& e) {
    check(e.number() == cv::db::dberr::invalid_pattern, "an invalid pattern fails with 93");
    check(pattern.find('[') != std::string::npos, "only classes make a pattern invalid");
    return;
  }
  if (pattern.find('[') == std::string::npos && pattern.size() <= 64 && text.size() <= 256)
    check(got == reference_like(text, pattern), "LIKE agrees with the reference matcher");
  check(cv::db::jet_like(text, literal_pattern(text)), "a text matches itself as a literal");
  check(cv::db::jet_like(cv::upper(text), literal_pattern(cv::lower(text))), "LIKE ignores case");
  check(cv::db::jet_like(text, "*"), "* matches every text");
  // Through SQL as well, with both values bound.
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(lookup_db(), "SELECT ? LIKE ?", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, pattern.data(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
    progress_steps = 0;
    if (sqlite3_step(st) == SQLITE_ROW && text.find('\0') == std::string::npos &&
        pattern.find('\0') == std::string::npos)
      check((sqlite3_column_int(st, 0) != 0) == got, "LIKE in SQL agrees with jet_like");
    sqlite3_finalize(st);
  }
}

}  // namespace

// The program's own query shapes with a fuzzed text value in them, so that
// most inputs run: the value as a "text" literal or bound to a "?" mark.
const char* const query_shapes[] = {
    "SELECT DISTINCTROW Counties.COUNTY FROM Counties WHERE Counties.FIPS LIKE \"%s\"",
    "SELECT DISTINCTROW [Equipment Types].SCC, [Equipment Types].EQUIP FROM [Equipment Types] "
    "WHERE [Equipment Types].SCC LIKE \"%s\" ORDER BY [Equipment Types].EQUIP",
    "SELECT DISTINCT Counties.COUNTY FROM Counties WHERE Counties.COUNTY = \"%s\"",
    "SELECT [Equipment Types].[Engine Type] FROM [Equipment Types] WHERE "
    "[Equipment Types].EQUIP & \" \" & [Equipment Types].CLASSIFICATION LIKE \"%s\"",
};

void shaped_query(FuzzedDataProvider& in) {
  const char* shape =
      query_shapes[in.ConsumeIntegralInRange<size_t>(0, std::size(query_shapes) - 1)];
  const bool bound = in.ConsumeBool();
  std::string value = in.ConsumeRemainingBytesAsString();
  std::string sql = shape;
  size_t at = sql.find("\"%s\"");
  if (bound) {
    sql.replace(at, 4, "?");
    query_properties(sql, {value});
  } else {
    sql.replace(at + 1, 2, value);
    query_properties(sql, {});
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeIntegralInRange(0, 3) == 0) {
    shaped_query(in);
    return 0;
  }
  if (in.ConsumeBool()) {
    std::vector<std::string> params;
    int n = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < n; ++i) params.push_back(in.ConsumeRandomLengthString(32));
    query_properties(in.ConsumeRemainingBytesAsString(), params);
  } else {
    std::string pattern = in.ConsumeRandomLengthString(128);
    like_properties(pattern, in.ConsumeRemainingBytesAsString());
  }
  return 0;
}
