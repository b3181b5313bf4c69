// cv-opt sweep BASE --out-dir DIR --vary KEY=V1,V2,...: one option file per
// combination of the varied values, each written by merge-saving BASE (the
// writer cv-opt save uses) with its own message and output file names taken
// from its file name as Save as names them, and DIR/batch.list for cv-opt
// batch. Every combination is built and checked before anything is written:
// an invalid value is refused with its key named.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>

#include "base/text.h"
#include "batch/batch_files.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/scenario_json.h"
#include "platform/fs.h"
#include "state/field_values.h"
#include "state/pop_alloc.h"
#include "state/region_rules.h"

namespace cv::cli {
namespace {

namespace fsys = std::filesystem;

struct Vary {
  std::string key;
  std::vector<std::string> values;  // as given (UTF-8)
};

struct SweepArguments {
  Arguments base;  // BASE and the options show and save take
  std::string out_dir;
  std::vector<Vary> varies;
};

// The change flag that makes the writer rewrite a key's packet.
struct KeyPacket {
  const char* key;
  bool Scenario::*changed;
};

const KeyPacket key_packets[] = {
    {"title1str", &Scenario::options_changed},    {"title2str", &Scenario::options_changed},
    {"fulrvpstr", &Scenario::options_changed},    {"pcoxygenstr", &Scenario::options_changed},
    {"so2gasstr", &Scenario::options_changed},    {"so2dieselstr", &Scenario::options_changed},
    {"so2cngstr", &Scenario::options_changed},    {"mintempstr", &Scenario::options_changed},
    {"maxtempstr", &Scenario::options_changed},   {"avgtempstr", &Scenario::options_changed},
    {"altitudestr", &Scenario::options_changed},  {"stage2str", &Scenario::stage2_changed},
    {"stage2_active", &Scenario::stage2_changed}, {"period_type", &Scenario::period_changed},
    {"sum_type", &Scenario::period_changed},      {"episode_year", &Scenario::period_changed},
    {"season_no", &Scenario::period_changed},     {"month_no", &Scenario::period_changed},
    {"day_type", &Scenario::period_changed},      {"region_level", &Scenario::region_changed},
    {"regions", &Scenario::region_changed},       {"sources_active", &Scenario::sources_changed},
    {"sources", &Scenario::sources_changed},      {"growth_files", &Scenario::growth_changed},
};

const KeyPacket* packet_of(const std::string& key) {
  for (const auto& k : key_packets)
    if (key == k.key) return &k;
  return nullptr;
}

[[noreturn]] void refuse(const std::string& key, const std::string& problem) {
  throw CliError("--vary " + key + ": " + problem);
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

Vary parse_vary(const std::string& text) {
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) throw UsageError("--vary needs KEY=V1,V2,...: " + text);
  Vary v{text.substr(0, eq), split(text.substr(eq + 1), ',')};
  if (!packet_of(v.key))
    refuse(v.key,
           "cannot be varied (these can: title1str, episode_year, season_no, "
           "mintempstr, regions, ... as in show --json)");
  std::set<std::string> seen;
  for (const auto& value : v.values) {
    if (value.empty() && v.key != "title2str") refuse(v.key, "an empty value");
    if (!seen.insert(value).second) refuse(v.key, "the value " + value + " is given twice");
  }
  return v;
}

SweepArguments parse_sweep_arguments(int argc, char** argv) {
  // --out-dir and --vary are this command's own; the rest is save's.
  std::vector<char*> rest = {argv[0]};
  SweepArguments a;
  std::set<std::string> keys;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const std::string& name) -> std::string {
      if (arg.size() > name.size() && arg[name.size()] == '=') return arg.substr(name.size() + 1);
      if (i + 1 >= argc) throw UsageError(name + " needs a value");
      return argv[++i];
    };
    if (arg == "--out-dir" || starts_with(arg, "--out-dir=")) {
      a.out_dir = value("--out-dir");
    } else if (arg == "--vary" || starts_with(arg, "--vary=")) {
      Vary v = parse_vary(value("--vary"));
      if (!keys.insert(v.key).second) throw UsageError("--vary " + v.key + " is given twice");
      a.varies.push_back(std::move(v));
    } else {
      rest.push_back(argv[i]);
    }
  }
  a.base = parse_arguments(static_cast<int>(rest.size()), rest.data(), CommandOptions{});
  if (a.out_dir.empty()) throw UsageError("--out-dir DIR is missing");
  if (a.varies.empty()) throw UsageError("no --vary KEY=V1,V2,...");
  return a;
}

// The JSON value of one varied value, of the type the key has in show --json.
Json value_json(const std::string& key, const std::string& text) {
  static const Json shape = scenario_to_json(Scenario{}, {});
  const Json& kind = shape.at(key);
  if (kind.is_string()) return text;
  if (kind.is_boolean()) {
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    refuse(key, text + " is not true or false");
  }
  if (kind.is_number_integer()) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end) refuse(key, text + " is not a whole number");
    return v;
  }
  // Lists: the parts of the value, joined by "+".
  Json list = Json::array();
  for (const auto& part : split(text, '+')) {
    if (part.empty()) refuse(key, "an empty part in " + text);
    if (key == "regions")
      list.push_back({{"code", part}});
    else if (key == "sources")
      list.push_back({{"scc", part}});
    else
      list.push_back(part);
  }
  return list;
}

// The checks the dialogs hold these values to.
void check_values(const Json& patch, const Scenario& s) {
  // A number as the Options dialog takes it: what it refuses ("0x4", "inf")
  // never reaches a file.
  for (const auto& r : option_ranges) {
    if (!patch.contains(r.key)) continue;
    const std::string text = patch[r.key].get<std::string>();
    if (!is_number_text(text)) refuse(r.key, text + " is not a number");
    const double v = numeric_value(text);
    if (v < r.low || v > r.high)
      refuse(r.key, text + " is outside " + number_text(r.low) + " to " + number_text(r.high));
  }
  if (patch.contains("episode_year")) {
    auto y = year_value(s.episode_year);
    if (!y || !year_in_range(*y))
      refuse("episode_year", cp1252_to_utf8(s.episode_year) + " is not a year from 1970 to 2050");
  }
  const bool temps =
      patch.contains("mintempstr") || patch.contains("maxtempstr") || patch.contains("avgtempstr");
  if (temps) {
    double lo = numeric_value(s.mintempstr), hi = numeric_value(s.maxtempstr),
           avg = numeric_value(s.avgtempstr);
    if (lo > hi)
      refuse("mintempstr", "the minimum " + cp1252_to_utf8(s.mintempstr) +
                               " is above the maximum " + cp1252_to_utf8(s.maxtempstr));
    if (avg < lo || avg > hi)
      refuse("avgtempstr", "the average " + cp1252_to_utf8(s.avgtempstr) +
                               " is not between the minimum and the maximum");
  }
}

// A file name part for a value: letters, digits, '-' and '_' kept, anything
// else (dots, blanks, '+') made '-', so the stem up to the first dot, from
// which the message and output files are named, is the whole name.
std::string name_part(const std::string& value) {
  std::string out;
  for (unsigned char c : value)
    out += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '-';
  return out.empty() ? "empty" : out;
}

struct Variant {
  std::string file_name;  // "base_2026_1.opt"
  Json patch;
};

std::vector<Variant> combinations(const std::string& stem, const std::vector<Vary>& varies) {
  std::vector<Variant> out = {{stem, Json::object()}};
  for (const Vary& v : varies) {
    std::vector<Variant> next;
    for (const Variant& base : out)
      for (const auto& value : v.values) {
        Variant n = base;
        n.file_name += '_';
        n.file_name += name_part(value);
        n.patch[v.key] = value_json(v.key, value);
        next.push_back(std::move(n));
      }
    out = std::move(next);
  }
  std::set<std::string> names;
  for (Variant& v : out) {
    std::string name = v.file_name;
    for (int k = 2; !names.insert(fold(name)).second; ++k)
      name = v.file_name + "_" + std::to_string(k);
    v.file_name = name + ".opt";
  }
  return out;
}

// Region lists are completed as the Region dialog completes them: names
// from the county table, the selected states, and the allocation and
// population files of the data directory.
void complete_region(Session& session) {
  Scenario& s = session.state;
  validate_region(session.services);
  s.selected_states.clear();
  for (size_t i = 0; i < s.regions_work.size(); ++i) {
    const std::string& abbr = s.regions_work[i].abbr;
    if (!abbr.empty() && !s.selected_states.contains(abbr))
      s.selected_states.add(std::make_shared<std::string>(abbr), abbr);
  }
  s.dlg_level = s.region_level;
  if (!s.data_dir.empty()) pop_alloc(s, session.host);
}

// The message and output files of a new option file, named as Save as names
// them: beside it (in its outputs folder when there is one), stem + "MSG"
// and stem + "OUT".
void name_run_files(Scenario& s, const std::string& dir_text, const std::string& file_name) {
  std::string outputs = join_path(dir_text, "outputs");
  std::string result_dir = is_directory(outputs) ? outputs : dir_text;
  std::string stem = file_name.substr(0, file_name.find('.') + 1);
  s.msg_file_dir = s.out_data_dir = result_dir;
  s.msg_file_name = stem + "MSG";
  s.out_data_name = stem + "OUT";
  s.run_files[run_file::message] = join_path(s.msg_file_dir, s.msg_file_name);
  s.run_files[run_file::output_data] = join_path(s.out_data_dir, s.out_data_name);
}

struct Prepared {
  std::unique_ptr<Session> session;
  std::string out, target;
};

}  // namespace

int sweep_main(int argc, char** argv) {
  SweepArguments args = parse_sweep_arguments(argc, argv);
  const std::string out_dir = absolute_path(args.out_dir);
  std::error_code ec;
  if (fsys::exists(out_dir, ec) && !fsys::is_directory(out_dir, ec))
    throw CliError("--out-dir " + args.out_dir + " is not a folder");
  const std::string dir_text = scenario_path_text(out_dir, args.out_dir);
  std::string base_file = existing_file(args.base.file);
  std::string stem = fsys::path(base_file).stem().string();
  stem = stem.substr(0, stem.find('.'));

  // Every variant is read, patched and checked before the first is written.
  std::vector<Prepared> prepared;
  for (Variant& v : combinations(name_part(stem), args.varies)) {
    auto session = std::make_unique<Session>(args.base, true);
    session->read();
    try {
      apply_state_json(v.patch, session->state);
    } catch (const StateJsonError& e) {
      refuse(e.key(), e.what());
    }
    check_values(v.patch, session->state);
    for (const auto& [key, value] : v.patch.items())
      session->state.*(packet_of(key)->changed) = true;
    if (v.patch.contains("regions") || v.patch.contains("region_level")) complete_region(*session);
    name_run_files(session->state, dir_text, v.file_name);
    std::string target = (fsys::path(out_dir) / v.file_name).string();
    if (fsys::exists(target, ec) && fsys::equivalent(target, base_file, ec))
      throw CliError(v.file_name + " would replace BASE");
    prepared.push_back({std::move(session), target, target});
  }

  fsys::create_directories(out_dir, ec);
  if (ec) throw CliError("cannot make " + args.out_dir + ": " + ec.message());
  std::vector<std::string> written;
  for (Prepared& p : prepared) {
    write_out(*p.session, p.out, p.target);
    written.push_back(p.target);
    std::cout << p.target << '\n';
  }
  const std::string list = (fsys::path(out_dir) / "batch.list").string();
  try {
    batch::write_list(list, written);
  } catch (const batch::BatchFileError& e) {
    throw CliError(e.what());
  }
  std::cerr << written.size() << " option files and " << list << '\n';
  return exit_ok;
}

}  // namespace cv::cli
