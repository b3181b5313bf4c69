// The reports database engine: the Region dialog's county list (with the
// open and close around every lookup), the Sources dialog's widest
// equipment queries, and reading Jet files' tables into memory. The Jet
// files at hand hold no county or equipment table: queries of the same
// shape over their tables stand in for them.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/db/jet_file.h"
#include "platform/reports_db.h"
#include "state/lookup_queries.h"

namespace {

const std::string demo_db = std::string(CVGUI_BINARY_DIR) + "/demo/reports/reports.mdb";
const std::string nwind = std::string(CVGUI_SHARED_DIR) + "/testdata/jet/nwind.mdb";
const std::string ace = std::string(CVGUI_SHARED_DIR) + "/testdata/jet/ASampleDatabase.accdb";

const char* texas_counties =
    "SELECT DISTINCTROW Counties.COUNTY, Counties.FIPS FROM Counties WHERE((Counties.FIPS like "
    "\"48###\") AND (Counties.COUNTY not like \"The State*\"));";
const char* all_segments_all_fuels_segment =
    "SELECT DISTINCTROW SCC,EQUIP,CLASSIFICATION,[Engine Type] from [EQUIPMENT TYPES] WHERE SCC "
    "LIKE \"##[!8]##00000\" OR SCC LIKE \"2285000000\" OR SCC LIKE \"2282000000\";";
const char* all_segments_all_fuels_equipment =
    "SELECT DISTINCTROW SCC,EQUIP,CLASSIFICATION,[Engine Type] from [EQUIPMENT TYPES] WHERE SCC "
    "LIKE \"##[!8]#######\" OR SCC LIKE \"22850#####\" OR SCC LIKE \"22820#####\";";

bool have(benchmark::State& state, const std::string& path) {
  if (std::filesystem::exists(path)) return true;
  state.SkipWithError(("missing " + path).c_str());
  return false;
}

// Reads every field of every record, as the dialogs do.
size_t read_all(cv::Recordset& rs) {
  size_t bytes = 0;
  for (rs.move_first(); !rs.eof(); rs.move_next())
    for (int i = 0; i < rs.column_count(); ++i) bytes += rs.field(rs.column_name(i)).size();
  return bytes;
}

// open, query, read, close: one lookup as the dialogs make it.
void lookup(benchmark::State& state, const std::string& path, const char* sql, long expect) {
  if (!have(state, path)) return;
  auto db = cv::make_reports_db();
  for (auto _ : state) {
    db->open(path);
    auto rs = db->query(sql);
    benchmark::DoNotOptimize(read_all(*rs));
    if (expect >= 0 && rs->record_count() != expect) state.SkipWithError("wrong record count");
    db->close();
  }
}

void BM_Sqlite_TexasCountyList_OpenQueryClose(benchmark::State& state) {
  lookup(state, demo_db, texas_counties, 254);
}
BENCHMARK(BM_Sqlite_TexasCountyList_OpenQueryClose)->Unit(benchmark::kMicrosecond);

void BM_Sqlite_TexasCountyList_QueryOnly(benchmark::State& state) {
  if (!have(state, demo_db)) return;
  auto db = cv::make_reports_db();
  db->open(demo_db);
  for (auto _ : state) benchmark::DoNotOptimize(read_all(*db->query(texas_counties)));
}
BENCHMARK(BM_Sqlite_TexasCountyList_QueryOnly)->Unit(benchmark::kMicrosecond);

// One code of an option file checked against the county table, as the
// region validation does for each region entry.
void BM_Sqlite_CountyCodeLookup_OpenQueryClose(benchmark::State& state) {
  if (!have(state, demo_db)) return;
  auto db = cv::make_reports_db();
  for (auto _ : state) {
    db->open(demo_db);
    benchmark::DoNotOptimize(db->query(cv::county_lookup_sql, {"48201"})->field("COUNTY"));
    db->close();
  }
}
BENCHMARK(BM_Sqlite_CountyCodeLookup_OpenQueryClose)->Unit(benchmark::kMicrosecond);

void BM_Sqlite_AllSegmentsAllFuels_AddSegment(benchmark::State& state) {
  lookup(state, demo_db, all_segments_all_fuels_segment, -1);
}
BENCHMARK(BM_Sqlite_AllSegmentsAllFuels_AddSegment)->Unit(benchmark::kMicrosecond);

void BM_Sqlite_AllSegmentsAllFuels_AddEquipment(benchmark::State& state) {
  lookup(state, demo_db, all_segments_all_fuels_equipment, -1);
}
BENCHMARK(BM_Sqlite_AllSegmentsAllFuels_AddEquipment)->Unit(benchmark::kMicrosecond);

// A Jet file's tables read into memory: every iteration starts with an
// empty cache, so it opens the file, reads its catalog and loads the tables
// the query names.
void jet_load(benchmark::State& state, const std::string& path, const std::string& sql) {
  if (!have(state, path)) return;
  auto db = cv::make_reports_db();
  for (auto _ : state) {
    cv::db::clear_jet_cache();
    db->open(path);
    benchmark::DoNotOptimize(read_all(*db->query(sql)));
    db->close();
  }
}

BENCHMARK_CAPTURE(jet_load, Jet3_Customers, nwind, "SELECT COUNT(*) FROM Customers")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(jet_load, Jet3_Orders, nwind, "SELECT COUNT(*) FROM Orders")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(jet_load, Jet3_OrderDetails, nwind, "SELECT COUNT(*) FROM [Order Details]")
    ->Unit(benchmark::kMillisecond);
// Two tables, as the county and equipment lookups need them.
BENCHMARK_CAPTURE(jet_load, Jet3_TwoTables, nwind,
                  "SELECT (SELECT COUNT(*) FROM Customers) AS c, "
                  "(SELECT COUNT(*) FROM [Order Details]) AS d")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(jet_load, Ace_AssetItems, ace, "SELECT COUNT(*) FROM [Asset Items]")
    ->Unit(benchmark::kMillisecond);

// Lookups on a Jet file once its tables are loaded (the cache is kept from
// the first iteration on), each with the open and close around it.
void jet_lookup(benchmark::State& state, const char* sql, long expect) {
  cv::db::clear_jet_cache();
  lookup(state, nwind, sql, expect);
}

// The shape of the county list: a LIKE and a NOT LIKE over the 2155
// records of [Order Details].
BENCHMARK_CAPTURE(jet_lookup, Jet3_OrderDetailsLike,
                  "SELECT DISTINCTROW [Order Details].OrderID, [Order Details].ProductID FROM "
                  "[Order Details] WHERE (([Order Details].OrderID like \"102##\") AND ([Order "
                  "Details].ProductID not like \"1*\"));",
                  -1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(jet_lookup, Jet3_CustomersLike,
                  "SELECT DISTINCTROW CustomerID, City FROM Customers WHERE City LIKE \"m*\"", 13)
    ->Unit(benchmark::kMicrosecond);
// The shape of the "All Segments / All Fuels" equipment query: three LIKE
// patterns with a class, joined by OR, over the 830 records of Orders.
BENCHMARK_CAPTURE(jet_lookup, Jet3_ThreePatternLike,
                  "SELECT DISTINCTROW OrderID, CustomerID, ShipCity, ShipCountry FROM Orders "
                  "WHERE ShipPostalCode LIKE \"##[!8]##\" OR ShipPostalCode LIKE \"1####\" OR "
                  "ShipPostalCode LIKE \"[0-5]#0##\";",
                  -1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
