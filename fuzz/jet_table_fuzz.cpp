// The Jet/ACE table loader over damaged database files. An input picks one
// of the real Jet files (from CVGUI_JET_DIR, by default the shared test
// data) and patches a few byte ranges of it, or truncates it; or it is a
// whole file of its own (junk, a made-up header). The file is opened, one
// of its tables loaded into memory and queried, as the reports database
// engine does; every failure must be a DbError, never a crash.
//
// Only the patches are the fuzzer's input, so the corpus stays small and
// can be kept in the repository while the databases cannot.
#include <dirent.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/db/db_file.h"
#include "platform/db/jet_file.h"
#include "platform/db/jet_sql.h"
#include "platform/db/sqlite_query.h"
#include "platform/reports_db.h"
#include "support/fuzz_support.h"

namespace {

struct Base {
  std::string name;
  std::string bytes;
};

std::vector<Base>& bases() {
  static std::vector<Base> b;
  return b;
}

void load_bases() {
  const char* env = std::getenv("CVGUI_JET_DIR");
  std::string dir = env && *env ? env : CVGUI_SHARED_DIR "/testdata/jet";
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && (n.ends_with(".mdb") || n.ends_with(".accdb")))
        bases().push_back({n, cv::fuzz::read_file(dir + "/" + n)});
    }
    ::closedir(d);
  }
  std::sort(bases().begin(), bases().end(),
            [](const Base& a, const Base& b) { return a.name < b.name; });
  if (bases().empty())
    std::fprintf(stderr, "jet_table_fuzz: no Jet files in %s; only whole-file inputs\n",
                 dir.c_str());
}

// The damaged copy of one base file, as the input describes it.
std::string damaged_copy(FuzzedDataProvider& in, const std::string& base) {
  std::string f = base;
  int patches = in.ConsumeIntegralInRange(0, 12);
  for (int i = 0; i < patches && !f.empty(); ++i) {
    // Most damage goes to the first pages: header, catalog, table definitions.
    size_t span = in.ConsumeBool() ? std::min<size_t>(f.size(), 64 * 4096) : f.size();
    size_t at = in.ConsumeIntegralInRange<size_t>(0, span - 1);
    std::string bytes = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(1, 8));
    f.replace(at, std::min(bytes.size(), f.size() - at), bytes.substr(0, f.size() - at));
  }
  if (in.ConsumeIntegralInRange(0, 15) == 0)
    f.resize(in.ConsumeIntegralInRange<size_t>(0, f.size()));
  return f;
}

void load_and_query(const std::string& path, FuzzedDataProvider& in) {
  cv::db::FileStamp stamp;
  cv::db::DbFormat format;
  try {
    format = cv::db::detect_db_format(path);
    stamp = cv::db::file_stamp(path);
  } catch (const cv::DbError&) {
    return;
  }
  if (format == cv::db::DbFormat::Sqlite || format == cv::db::DbFormat::Unknown) return;
  try {
    cv::db::JetFile file(path, stamp);
    std::vector<std::string> names = file.table_names();
    if (names.empty()) return;
    const std::string table = names[in.ConsumeIntegralInRange<size_t>(0, names.size() - 1)];
    file.load_named({table});
    auto resolve = [&](const std::string& n) { return file.resolve(n); };
    std::string sql = cv::db::translate_jet_sql("SELECT * FROM [" + table + "]", resolve);
    auto rs = cv::db::run_sqlite_query(file.db(), sql, {}, {true});
    for (rs->move_first(); !rs->eof(); rs->move_next())
      for (int i = 0; i < rs->column_count(); ++i) (void)rs->value(i);
  } catch (const cv::DbError&) {
  }
}

// The whole engine on the file: open, one lookup, close.
void through_engine(const std::string& path) {
  cv::db::clear_jet_cache();
  auto db = cv::make_reports_db();
  try {
    db->open(path);
    auto rs = db->query("SELECT DISTINCTROW * FROM Customers WHERE City LIKE \"M*\"");
    (void)rs->record_count();
  } catch (const cv::DbError&) {
  }
  db->close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  load_bases();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string path = cv::fuzz::scratch_dir() + "/reports.mdb";
  size_t pick = in.ConsumeIntegralInRange<size_t>(0, bases().size());
  bool engine = in.ConsumeIntegralInRange(0, 7) == 0;
  if (pick < bases().size()) {
    std::string copy = damaged_copy(in, bases()[pick].bytes);
    cv::fuzz::write_file(path, copy);
  } else {
    cv::fuzz::write_file(path, in.ConsumeRemainingBytesAsString());
  }
  // CVGUI_FUZZ_DUMP=FILE keeps a copy of the damaged database (to look at a
  // finding with the database tools).
  if (const char* dump = std::getenv("CVGUI_FUZZ_DUMP"); dump && *dump)
    cv::fuzz::write_file(dump, cv::fuzz::read_file(path));
  if (engine)
    through_engine(path);
  else
    load_and_query(path, in);
  return 0;
}
