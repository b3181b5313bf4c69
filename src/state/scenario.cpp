/*
 * Holds the fixed wording and file-name suffixes of option files, along with the helpers that copy
 * a scenario's keyed lists. The tables are read by position, so the order of their rows ties them
 * to the indexes a Scenario stores. Both list copies take the source whole when its keys already
 * match its items, and otherwise rebuild the destination one entry at a time, treating duplicates
 * differently.
 */
#include "state/scenario.h"

#include <algorithm>

#include "base/text.h"

namespace cv {

const char* const app_title_text = "US ZTA CALVANE MODEL";

std::string main_caption(const std::string& opt_file) {
  return std::string(app_title_text) + " (" + lower(opt_file) + ")";
}

const std::string no_stage2_control = "0";

const std::array<const char*, pollutant_count> pollutant_labels = {
    "THC exhaust", "CO exhaust", "NOX exhaust", "PM exhaust", "BSFC",
    "Crankcase",   "Refueling",  "Spillage",    "Diurnal"};

// Row i must name the same pollutant as row i of pollutant_labels. A row left out would still
// compile and leave a null pointer at the end.
const std::array<const char*, pollutant_count> pollutant_names = {
    "THC EXHAUST", "CO EXHAUST", "NOX EXHAUST", "PM EXHAUST", "BSFC",
    "CRANKCASE",   "REFUELING",  "SPILLAGE",    "DIURNAL"};

// In the order of the run_file constants, so run_file::message (5) finds "MESSAGE    ".
const std::array<const char*, run_file_count> run_descriptors = {
    "ALLOC XREF ", "ACTIVITY   ", "TECHNOLOGY ", "SEASONALITY", "REGIONS    ",
    "MESSAGE    ", "OUTPUT DATA", "QSF3 AMS   ", "NET REPORT "};

const std::array<const char*, 3> period_type_words = {"Annual", "Monthly", "Seasonal"};
const std::array<const char*, 2> sum_type_words = {"Typical day", "Period total"};
const std::array<const char*, 4> season_words = {"Winter", "Spring", "Summer", "Autumn"};
const std::array<const char*, 12> month_words = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
const std::array<const char*, 2> day_words = {"Weekday", "Weekend"};
const std::array<const char*, 4> region_level_words = {"50STATE", "STATE", "COUNTY", "US TOTAL"};

namespace {

struct AllocCategory {
  const char* label;
  const char* suffix;
};

// Each label is padded to 20 characters with its colon last, which keeps the colons aligned.
const AllocCategory alloc_categories[] = {
    {"Contruction empl.  :", "_const.alo"}, {"Havested Cropland  :", "_farms.alo"},
    {"Wholesale establis.:", "_holsl.alo"}, {"Family housing     :", "_house.alo"},
    {"Logging empl.      :", "_loggn.alo"}, {"Landscape empl.    :", "_lscap.alo"},
    {"Census population  :", "_pop.alo"},   {"Metal mining empl. :", "_metal.alo"},
    {"Manufacturing empl.:", "_mnfg.alo"},  {"Oil & Gas employees:", "_oil.alo"},
    {"RV Park employees  :", "_rvprk.alo"}, {"Surface water area :", "_water.alo"},
    {"Golf Course estab. :", "_golf.alo"},  {"Air Transportation :", "_airtr.alo"},
    {"Trucking Employess :", "_truck.alo"},
};

constexpr int alloc_category_count = sizeof(alloc_categories) / sizeof(alloc_categories[0]);

}  // namespace

std::string alloc_label(int i) {
  // Numbers start at 1, so 1 reads row 0 and 15 reads row 14. The answer outside the range is one
  // blank, which an empty() test does not catch.
  if (i < 1 || i > alloc_category_count) return " ";
  return alloc_categories[i - 1].label;
}

std::string alloc_suffix(int i) {
  if (i < 1 || i > alloc_category_count) return " ";
  return alloc_categories[i - 1].suffix;
}

void init_period_names(Scenario& s) {
  // Assigning replaces the old contents, so a repeated call does not lengthen the lists.
  s.season_names.assign(season_words.begin(), season_words.end());
  s.month_names.assign(month_words.begin(), month_words.end());
  s.day_names.assign(day_words.begin(), day_words.end());
}

void copy_alloc_list(const AllocList& source, AllocList& destination) {
  // Without this, the clear below would empty the source as well.
  if (&source == &destination) return;
  // Each entry under its own file name, as lists are built: the copy is
  // the list as it stands (its keys need not be folded again).
  const auto& entries = source.entries();
  // Also true for an empty source, which then empties the destination.
  if (std::all_of(entries.begin(), entries.end(),
                  [](const auto& e) { return e.key() == e.item->allocfile; })) {
    destination = source;
    return;
  }
  destination.clear();
  for (const auto& e : source.entries()) {
    // Leaves the copy cut short: files A, B, A, C give A, B.
    if (destination.contains(e.item->allocfile)) return;
    destination.add(e.item, e.item->allocfile);
  }
}

void copy_region_list(const RegionList& source, RegionList& destination) {
  if (&source == &destination) return;
  const auto& entries = source.entries();
  if (std::all_of(entries.begin(), entries.end(),
                  [](const auto& e) { return e.key() == e.item->code; })) {
    destination = source;
    return;
  }
  destination.clear();
  // A repeated code is skipped and the copy goes on, unlike copy_alloc_list: codes A, B, A, C give
  // A, B, C, the first A being kept.
  for (const auto& e : source.entries())
    if (!destination.contains(e.item->code)) destination.add(e.item, e.item->code);
}

}  // namespace cv
