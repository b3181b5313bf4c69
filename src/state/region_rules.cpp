#include "state/region_rules.h"

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "platform/host.h"
#include "platform/reports_db.h"
#include "state/lookup_queries.h"
#include "state/reports_connection.h"
#include "state/scenario.h"

namespace cv {

// The fifty states and the District of Columbia, in the order the Region
// dialog lists them.
const StateRow state_rows[51] = {
    {"01", "Alabama", "AL"},        {"02", "Alaska", "AK"},        {"04", "Arizona", "AZ"},
    {"05", "Arkansas", "AR"},       {"06", "California", "CA"},    {"08", "Colorado", "CO"},
    {"09", "Connecticut", "CT"},    {"10", "Delaware", "DE"},      {"12", "Florida", "FL"},
    {"13", "Georgia", "GA"},        {"15", "Hawaii", "HI"},        {"16", "Idaho", "ID"},
    {"17", "Illinois", "IL"},       {"18", "Indiana", "IN"},       {"19", "Iowa", "IA"},
    {"20", "Kansas", "KS"},         {"21", "Kentucky", "KY"},      {"22", "Louisiana", "LA"},
    {"23", "Maine", "ME"},          {"24", "Maryland", "MD"},      {"25", "Massachusetts", "MA"},
    {"26", "Michigan", "MI"},       {"27", "Minnesota", "MN"},     {"28", "Mississippi", "MS"},
    {"29", "Missouri", "MO"},       {"30", "Montana", "MT"},       {"31", "Nebraska", "NE"},
    {"32", "Nevada", "NV"},         {"33", "New Hampshire", "NH"}, {"34", "New Jersey", "NJ"},
    {"35", "New Mexico", "NM"},     {"36", "New York", "NY"},      {"37", "North Carolina", "NC"},
    {"38", "North Dakota", "ND"},   {"39", "Ohio", "OH"},          {"40", "Oklahoma", "OK"},
    {"41", "Oregon", "OR"},         {"42", "Pennsylvania", "PA"},  {"44", "Rhode Island", "RI"},
    {"45", "South Carolina", "SC"}, {"46", "South Dakota", "SD"},  {"47", "Tennessee", "TN"},
    {"48", "Texas", "TX"},          {"49", "Utah", "UT"},          {"50", "Vermont", "VT"},
    {"51", "Virginia", "VA"},       {"53", "Washington", "WA"},    {"11", "Washington DC", "DC"},
    {"54", "West Virginia", "WV"},  {"55", "Wisconsin", "WI"},     {"56", "Wyoming", "WY"},
};

void load_state_table(Scenario& s) {
  s.state_table.clear();
  for (const StateRow& row : state_rows)
    s.state_table.add(std::make_shared<State>(State{row.code, row.statename, row.abbr}), row.code);
}

namespace {

using StateIndex = std::unordered_map<std::string, const State*>;

StateIndex index_states(const StateList& table) {
  StateIndex index;
  for (const auto& e : table.entries()) index.emplace(fold(e.item->code), e.item.get());
  return index;
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The county names of the entries' codes, read with one pass over the
// county table when the entries are many (a pass over a nation's counties
// costs what a few hundred lookups of one code do). Only a row whose code
// is spelled exactly as an entry's is kept: any other match (a numeric
// column, a comparison without regard to case), a code without a row, and
// every code after a failure are left to the lookup of the code on its own,
// which decides and reports as it always has.
using CountyNames = std::unordered_map<std::string, std::string>;

constexpr size_t codes_worth_a_pass = 256;

// Keeps the rows of the wanted codes: the first row of each.
class WantedCounties : public RowSink {
 public:
  explicit WantedCounties(const RegionList& regions) {
    wanted_.reserve(regions.size());
    for (size_t i = 0; i < regions.size(); ++i) wanted_.insert(regions[i].code);
  }
  void columns(const std::vector<std::string>&) override {}
  void row(const std::vector<std::optional<std::string>>& values) override {
    if (values.size() == 2 && values[0] && wanted_.count(*values[0]))
      names.emplace(*values[0], values[1].value_or(""));
  }
  CountyNames names;

 private:
  std::unordered_set<std::string_view> wanted_;
};

CountyNames county_names(const RegionList& regions, ReportsDb& db) {
  if (regions.size() < codes_worth_a_pass) return {};
  WantedCounties found(regions);
  try {
    db.stream(county_table_sql, {}, found);
  } catch (const HostError&) {
    return {};
  }
  return std::move(found.names);
}

// The county name of a code: from the batch, else from its own lookup;
// nullopt when no county row has the code.
std::optional<std::string> county_of(const std::string& code, const CountyNames& found,
                                     ReportsDb& db) {
  if (auto it = found.find(code); it != found.end()) return it->second;
  auto rs = db.query(county_lookup_sql, {code});
  if (rs->eof()) return std::nullopt;
  return rs->field("COUNTY");
}

// Completes one entry from its state row and its county name. False when
// the entry is to be removed (no county row has its code, or it names
// neither a county at county level nor a whole state).
bool complete_entry(RegionCls& r, const State& st, int level, const CountyNames& found,
                    ReportsDb& db) {
  std::optional<std::string> county = county_of(r.code, found, db);
  if (!county) return false;
  if (level == 2) {
    r.abbr = st.abbr;
    r.statename = st.statename;
    r.county = std::move(*county);
    r.isState = false;
    return true;
  }
  if (!ends_with(r.code, "000")) return false;
  r.isState = true;
  r.abbr = st.abbr;
  r.statename = st.statename;
  r.county = "*****";
  return true;
}

}  // namespace

void validate_region(Services& sv) {
  Scenario& s = sv.state;
  if (s.state_table.empty()) load_state_table(s);
  const StateIndex states = index_states(s.state_table);

  open_reports_db(s, sv.host, sv.db);
  ReportsDbGuard guard(sv.db);
  bool examined_any = false;
  const CountyNames found = county_names(s.regions, sv.db);
  try {
    for (size_t i = 0; i < s.regions.size();) {
      RegionCls& r = s.regions[i];
      auto st = states.find(fold(r.code.substr(0, 2)));
      if (st == states.end()) throw HostError(err::invalid_call);
      if (complete_entry(r, *st->second, s.region_level, found, sv.db))
        ++i;
      else
        s.regions.remove_at(i);
      examined_any = true;
    }
  } catch (const HostError& e) {
    sv.host.message("validate_region " + e.text(), MsgKind::Plain, s.app_title);
    sv.host.log_channel().write_line("Exiting abnormally validate_region; ");
    // The working list follows the entries examined before the fault.
    if (examined_any) copy_region_list(s.regions, s.regions_work);
    close_reports_db(s, sv.host, sv.db);
    return;
  }
  copy_region_list(s.regions, s.regions_work);
  close_reports_db(s, sv.host, sv.db);
}

}  // namespace cv
