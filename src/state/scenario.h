// The scenario: the in-memory image of one option file plus its bookkeeping
// (which file it came from, which packets were present, which the user has
// changed) and the environment values set at start-up. One record per
// process in the program; tests make as many as they like.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/keyed_list.h"

namespace cv {

// One region entry of a /REGION/ packet or of the Region dialog's lists.
struct RegionCls {
  std::string code;    // five-digit FIPS code; a whole state is "SS000"
  std::string county;  // county name
  std::string statename;
  std::string abbr;      // two-letter state abbreviation
  bool isState = false;  // the entry stands for a whole state
};

// One row of the state table.
struct State {
  std::string code;  // two-digit state FIPS code
  std::string statename;
  std::string abbr;
};

// One selected source category.
struct SourceRecord {
  std::string scc;          // exactly 10 characters
  std::string description;  // EQUIP, CLASSIFICATION and engine type, blank-separated
};

// One entry of an allocation or population file list.
struct AllocCls {
  std::string descriptor;  // label part of the option file line, up to its first colon
  std::string allocfile;   // the file path
};

using RegionList = KeyedList<RegionCls>;
using StateList = KeyedList<State>;
using AllocList = KeyedList<AllocCls>;
using TextKeyedList = KeyedList<std::string>;

constexpr int pollutant_count = 9;
constexpr int run_file_count = 9;

// Indexes into run_files.
namespace run_file {
constexpr int alloc_xref = 0;
constexpr int activity = 1;
constexpr int technology = 2;
constexpr int seasonality = 3;
constexpr int regions = 4;
constexpr int message = 5;
constexpr int output_data = 6;
constexpr int qsf3_ams = 7;
constexpr int net_report = 8;
}  // namespace run_file

struct Scenario {
  // --- 1. File identity (directories never end with a separator)
  std::string opt_file, opt_dir;
  std::string out_opt_file, out_opt_dir;
  std::string saved_opt_file, saved_opt_dir;

  // --- 2. Option values (edited by the Options dialog)
  std::string title1str, title2str, humidstr;
  std::string fulrvpstr, pcoxygenstr, so2gasstr, so2dieselstr, so2cngstr;
  std::string mintempstr, maxtempstr, avgtempstr, altitudestr;
  std::string stage2str;
  bool stage2_active = false;

  // --- 3. Period
  int period_type = 0;  // 0 Annual, 1 Monthly, 2 Seasonal
  int sum_type = 0;     // 0 Typical day, 1 Period total
  std::string episode_year;
  int season_no = 0;                                              // 0 Winter .. 3 Autumn
  int month_no = 0;                                               // 0 January .. 11 December
  int day_type = 0;                                               // 0 Weekday, 1 Weekend
  std::vector<std::string> season_names, month_names, day_names;  // init_period_names

  // --- 4. Region
  int region_level = 0;  // 0 50STATE, 1 STATE, 2 COUNTY, 3 US TOTAL
  RegionList regions;
  RegionList regions_work;
  // Kept for the Region dialog:
  RegionList regions_backup;
  StateList state_table;
  RegionList state_regions;
  RegionList county_regions;
  TextKeyedList selected_states;  // distinct abbr values of regions_work
  int region_level_saved = 0;
  int dlg_level = 0;
  bool state_picked = false;
  bool region_confirmed = false;

  // --- 5. Source categories. `sources` holds the n entries in use; the
  // array's upper bound in the program's terms is sources.size().
  bool sources_active = false;
  std::vector<SourceRecord> sources;

  // --- 6. Input file lists
  AllocList alloc_files, alloc_files_work;
  AllocList pop_files, pop_files_work;
  std::vector<std::string> growth_files;  // n files; upper bound = size()
  int growth_sel_index = 0;
  std::array<std::string, pollutant_count> emfac_files;
  std::array<std::string, pollutant_count> deter_files;
  std::array<std::string, run_file_count> run_files;
  std::string msg_file_dir, msg_file_name;
  std::string out_data_dir, out_data_name;

  // --- 7. Change flags
  bool options_changed = false;
  bool stage2_changed = false;
  bool period_changed = false;
  bool region_changed = false;
  bool alloc_changed = false;
  bool pop_changed = false;
  bool growth_changed = false;
  bool emfac_changed = false;
  bool sources_changed = false;

  // --- 8. Packet-found flags
  bool has_region = false, has_alloc = false, has_emfac = false, has_deter = false;
  bool has_growth = false, has_pop = false, has_options = false, has_period = false;
  bool has_runfiles = false, has_sources = false, has_stage2 = false;

  // --- 9. Environment values (set at start-up)
  std::string model_dir, model_exe, data_dir, access_exe;
  std::string app_title = "US ZTA CALVANE MODEL";
  std::string ini_path;
  int startup_count = 0;
  long host_version = 0;
  // On a case-insensitive host file names are upper-cased on read and
  // lower-cased on write; on this host they keep their case.
  bool case_insensitive_fs = false;
};

extern const char* const app_title_text;  // "US ZTA CALVANE MODEL"

// The main window's caption for an option file: app_title_text + " (" +
// opt_file in lower case + ")".
std::string main_caption(const std::string& opt_file);

// The Stage II control factor that means no control: written when none is
// in effect, and stage2str's value when a file has no /STAGE II/ packet.
extern const std::string no_stage2_control;  // "0"

// Pollutant labels as written, and the names matched on read.
extern const std::array<const char*, pollutant_count> pollutant_labels;
extern const std::array<const char*, pollutant_count> pollutant_names;
// Run file descriptors, each exactly 11 characters.
extern const std::array<const char*, run_file_count> run_descriptors;

// The words of the period and the region level, by value: what the writer
// puts into /PERIOD/ and /REGION/, and the period names of init_period_names.
extern const std::array<const char*, 3> period_type_words;   // "Annual", "Monthly", "Seasonal"
extern const std::array<const char*, 2> sum_type_words;      // "Typical day", "Period total"
extern const std::array<const char*, 4> season_words;        // "Winter" .. "Autumn"
extern const std::array<const char*, 12> month_words;        // "January" .. "December"
extern const std::array<const char*, 2> day_words;           // "Weekday", "Weekend"
extern const std::array<const char*, 4> region_level_words;  // "50STATE" .. "US TOTAL"

// The word for value i of a table; nullptr when i is outside it.
template <size_t N>
const char* word_for(const std::array<const char*, N>& words, int i) {
  return i >= 0 && static_cast<size_t>(i) < N ? words[static_cast<size_t>(i)] : nullptr;
}

// The allocation category table: i = 1..15; 0 and 16 give " ".
std::string alloc_label(int i);
std::string alloc_suffix(int i);

void init_period_names(Scenario& s);

// Empties destination, then adds every item of source in order keyed by its
// allocfile (the same objects). Stops silently at the first duplicate.
void copy_alloc_list(const AllocList& source, AllocList& destination);
// Empties destination, then adds every item of source keyed by its code.
void copy_region_list(const RegionList& source, RegionList& destination);

}  // namespace cv
