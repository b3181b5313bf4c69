#include "state/option_reader.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/text.h"
#include "platform/fs.h"
#include "platform/host.h"
#include "platform/line_io.h"
#include "platform/reports_db.h"
#include "state/lookup_queries.h"
#include "state/option_text.h"
#include "state/packets.h"
#include "state/region_rules.h"
#include "state/reports_connection.h"
#include "state/scenario.h"

namespace cv {
namespace {

struct ReadContext {
  Services& sv;
  Scenario& s;
  LineReader& in;
  const std::string& full_path;
  int invalid_sccs = 0;  // invalid codes of /SOURCE CATEGORY/ seen in this read
  // Set when the file is refused while it is read: the read stops there.
  std::optional<ReadOutcome> refused;
  bool told_doubled_cr = false;  // the user has been told of CR CR LF line ends
};

ReadOutcome refusal(Refusal why, std::string message, const Packet* missing = nullptr) {
  ReadOutcome r;
  r.result = ReadResult::another_file_wanted;
  r.refusal = why;
  r.missing = missing;
  r.message = std::move(message);
  return r;
}

void plain_message(ReadContext& c, const std::string& text) {
  c.sv.host.message(text, MsgKind::Plain, c.s.app_title);
}

// Whether the text of a line, its trailing blanks aside, ends in a carriage
// return: the value the line holds then keeps it.
bool keeps_carriage_return(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last != std::string_view::npos && text[last] == '\r';
}

// Reads the next line of the file. A line that ends in CR CR LF (a file
// given DOS line ends twice) keeps a carriage return at the end of its text,
// which no value or packet name of the model holds: the user is told so at
// the first such line, before any message about what it holds, and the
// file is read on as it stands. So is a line whose carriage return is
// followed by blanks or is the file's last byte: the value keeps it as well,
// and a save writes such a value before CR LF.
bool next_line(ReadContext& c) {
  if (!c.in.next()) return false;
  if (!c.told_doubled_cr && keeps_carriage_return(c.in.text())) {
    c.told_doubled_cr = true;
    c.sv.host.message("Lines end in CR CR LF in the file: " + c.full_path +
                          "\nIt appears that this file was given DOS line ends twice: the "
                          "extra carriage return is read as part of each line.",
                      MsgKind::Exclamation, c.s.app_title);
  }
  return true;
}

// Shows a fatal format error and ends the program in order.
[[noreturn]] void fatal_format_error(ReadContext& c, const std::string& text) {
  plain_message(c, text);
  c.in.close();
  fini(c.sv.host);
}

// ---------------------------------------------------------------- /RUNFILES/

int run_descriptor_index(std::string_view first11) {
  for (int i = 0; i < run_file_count; ++i)
    if (first11 == run_descriptors[i]) return i;
  return -1;
}

// MESSAGE and OUTPUT DATA name a directory and a file; a file without a
// directory lies beside the option file, a relative directory under the
// model directory.
void normalise_run_file(Scenario& s, int index) {
  std::string& entry = s.run_files[index];
  std::string dir = dir_part(entry);
  std::string name = file_part(entry);
  if (dir.empty())
    dir = s.opt_dir;
  else if (!is_absolute_path(dir))
    dir = join_path(s.model_dir, dir);
  // An empty value names no file: it stays empty rather than becoming the
  // directory itself (its directory still serves as the file's folder).
  if (!entry.empty()) entry = join_path(dir, name);
  if (index == run_file::message) {
    s.msg_file_dir = dir;
    s.msg_file_name = name;
  } else {
    s.out_data_dir = dir;
    s.out_data_name = name;
  }
}

void read_runfiles_packet(ReadContext& c) {
  Scenario& s = c.s;
  s.run_files[run_file::qsf3_ams].clear();
  s.run_files[run_file::net_report].clear();
  while (next_line(c)) {
    std::string_view line = c.in.text();
    if (is_end_marker(line)) return;
    std::string descriptor = upper(line.substr(0, 11));
    int index = run_descriptor_index(descriptor);
    if (index < 0) fatal_format_error(c, "Runfile descriptor not found " + descriptor);
    s.run_files[index] = file_name_value(s, line);
    if (index == run_file::message || index == run_file::output_data) normalise_run_file(s, index);
  }
}

// ----------------------------------------------------------------- /OPTIONS/

void read_options_packet(ReadContext& c) {
  Scenario& s = c.s;
  std::string* const by_position[] = {&s.title1str,  &s.title2str,    &s.fulrvpstr,  &s.pcoxygenstr,
                                      &s.so2gasstr,  &s.so2dieselstr, &s.so2cngstr,  &s.mintempstr,
                                      &s.maxtempstr, &s.avgtempstr,   &s.altitudestr};
  size_t n = 0;
  while (next_line(c)) {
    std::string_view line = c.in.text();
    if (is_end_marker(line)) return;
    if (n < std::size(by_position)) *by_position[n] = packet_value(line);
    ++n;
  }
}

// ------------------------------------------------------------------ /PERIOD/

// The /PERIOD/ packet is read by position; running out of lines is the
// failure that ends the program.
class PeriodLines {
 public:
  PeriodLines(LineReader& in) : in_(in), last_(in.text()) {}
  std::string next_value() {
    if (!in_.next()) throw HostError(err::input_past_end);
    last_ = std::string(in_.text());
    return packet_value(last_);
  }
  const std::string& last() const { return last_; }

 private:
  LineReader& in_;
  std::string last_;
};

void read_period_values(ReadContext& c, PeriodLines& lines) {
  Scenario& s = c.s;
  init_period_names(s);

  std::string v = lines.next_value();
  if (contains(v, "ANNUAL"))
    s.period_type = 0;
  else if (contains(v, "MONTHLY"))
    s.period_type = 1;
  else if (contains(v, "SEASONAL"))
    s.period_type = 2;
  else
    fatal_format_error(c, "Period type not recognized " + v + std::to_string(v.size()));

  v = lines.next_value();
  if (contains(v, "TYPICAL DAY"))
    s.sum_type = 0;
  else if (contains(v, "PERIOD TOTAL"))
    s.sum_type = 1;
  else
    fatal_format_error(c, "Summation type not Known " + v);

  s.episode_year = lines.next_value();
  c.sv.host.log_channel().write_line(" Get period options " + s.episode_year);

  v = lines.next_value();
  s.season_no = 2;  // Summer
  for (int i = 0; i < 4; ++i)
    if (contains(v, upper(s.season_names[i]))) s.season_no = i;

  v = lines.next_value();
  for (int i = 0; i < 12; ++i) {
    if (contains(v, upper(s.month_names[i])))
      s.month_no = i;
    else if (v.empty())
      s.month_no = 5;  // June
  }

  v = trim(upper(lines.next_value()));
  for (int i = 0; i < 2; ++i)
    if (contains(v, trim(upper(s.day_names[i])))) s.day_type = i;

  lines.next_value();  // the packet's end marker
}

void read_period_packet(ReadContext& c) {
  PeriodLines lines(c.in);
  try {
    read_period_values(c, lines);
  } catch (const HostError& e) {
    std::string text = "***************Period error " + std::to_string(e.number());
    plain_message(c, text);
    LogChannel& log = c.sv.host.log_channel();
    log.write_line(text);
    log.write_line(lines.last());
    log.close();
    c.in.close();
    c.sv.host.end_process(1);
  }
}

// ---------------------------------------------- /EMFAC FILES/, /DETERIORATE FILES/

void read_factor_packet(ReadContext& c, std::array<std::string, pollutant_count>& target) {
  static const std::string names =
      "THC EXHAUST/CO EXHAUST/NOX EXHAUST/PM EXHAUST/BSFC/CRANKCASE/REFUELING/SPILLAGE/DIURNAL";
  while (next_line(c)) {
    std::string_view line = c.in.text();
    std::string u = upper(trim(line));
    if (starts_with(u, "/END/")) return;
    std::string label = trim(u.substr(0, 19));
    // A line without a label (a blank line) names no pollutant.
    if (label.empty()) continue;
    size_t pos = names.find(label);
    if (pos == std::string::npos) continue;
    auto index = std::count(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(pos), '/');
    target[static_cast<size_t>(index)] = line.size() > 20 ? trim(line.substr(20)) : std::string();
  }
}

void read_emfac_packet(ReadContext& c) {
  read_factor_packet(c, c.s.emfac_files);
}
void read_deter_packet(ReadContext& c) {
  read_factor_packet(c, c.s.deter_files);
}

// ------------------------------------------------------------------ /REGION/

int region_level_of(const std::string& v) {
  if (v == "50STATE") return 0;
  if (v == "STATE") return 1;
  if (v == "COUNTY") return 2;
  if (v == "SUBCOUNTY" || v == "US TOTAL") return 3;
  return -1;
}

void read_region_packet(ReadContext& c) {
  Scenario& s = c.s;
  clear_list(s.regions);
  bool first = true;
  while (next_line(c)) {
    std::string v = packet_value(c.in.text());
    if (v == "/END/") break;
    int level = region_level_of(v);
    if (level >= 0) {
      s.region_level = level;
    } else if (first) {
      fatal_format_error(c, "Region " + v + " is not known. Correct " + s.opt_file + " and retry");
    } else if (!s.regions.contains(v)) {
      auto r = std::make_shared<RegionCls>();
      r->code = v;
      s.regions.add(std::move(r), v);
    }
    first = false;
  }
  validate_region(c.sv);
}

// -------------------------------------------------------- /SOURCE CATEGORY/

void invalid_scc(ReadContext& c, const std::string& code) {
  Host& host = c.sv.host;
  if (++c.invalid_sccs <= 5) {
    host.message("Invalid SCC code found in /SOURCE CATEGORY/ Packet: \n" + std::string(27, ' ') +
                     code + "\nSkipping this entry.",
                 MsgKind::Information, c.s.app_title);
    return;
  }
  std::string text =
      "It appears the /SOURCE CATEGORY/ Packet is corrupt.\nPerhaps the /END/ keyword is missing.";
  host.message(text, MsgKind::Information, c.s.app_title);
  // Nothing more of this file is read: the rest would only overwrite the
  // file chosen in its place.
  c.refused = refusal(Refusal::corrupt_sources, std::move(text));
}

void look_up_source(ReadContext& c, const std::string& code) {
  auto rs = c.sv.db.query(scc_lookup_sql, {code});
  if (rs->eof() || rs->field("SCC") != code) {
    invalid_scc(c, code);
    return;
  }
  SourceRecord rec;
  rec.scc = rs->field("SCC");
  rec.description =
      rs->field("EQUIP") + " " + rs->field("Classification") + " " + rs->field("Engine Type");
  c.s.sources.push_back(std::move(rec));
}

void read_sources_packet(ReadContext& c) {
  Scenario& s = c.s;
  open_reports_db(s, c.sv.host, c.sv.db);
  ReportsDbGuard guard(c.sv.db);
  s.sources_active = true;
  while (!c.refused && next_line(c)) {
    std::string_view line = c.in.text();
    if (starts_with(upper(trim_left(line)), "/END/")) break;
    std::string code = trim_left(line.size() > 20 ? line.substr(20, 20) : std::string_view());
    try {
      look_up_source(c, code);
    } catch (const HostError& e) {
      LogChannel& log = c.sv.host.log_channel();
      log.write_line("get_source_options error " + e.text());
      log.write_line(code);
    }
  }
  close_reports_db(s, c.sv.host, c.sv.db);
}

// ------------------------------------------------ /ALLOC FILES/, /POP FILES/

// Reads the file list of the packet into target; a failure (a file named
// twice) is shown with message_prefix and ends the packet where it failed.
void read_file_list(ReadContext& c, AllocList& target, AllocList& work,
                    const std::string& message_prefix) {
  clear_list(target);
  try {
    while (next_line(c)) {
      std::string_view line = c.in.text();
      if (is_end_marker(line)) break;
      size_t colon = line.find(':');
      auto item = std::make_shared<AllocCls>();
      item->descriptor =
          colon == std::string_view::npos ? "" : std::string(line.substr(0, colon + 1));
      item->allocfile = file_name_value(c.s, line);
      std::string key = item->allocfile;
      target.add(std::move(item), key);
    }
  } catch (const HostError& e) {
    plain_message(c, message_prefix + e.text());
    return;
  }
  copy_alloc_list(target, work);
}

void read_alloc_packet(ReadContext& c) {
  read_file_list(c, c.s.alloc_files, c.s.alloc_files_work, "");
}

void read_pop_packet(ReadContext& c) {
  read_file_list(c, c.s.pop_files, c.s.pop_files_work, "In GET_POPULATION_OPTIONS ");
}

// ------------------------------------------------ /GROWTH FILES/, /STAGE II/

void read_growth_packet(ReadContext& c) {
  c.s.growth_files.clear();
  while (next_line(c)) {
    std::string_view line = c.in.text();
    if (is_end_marker(line)) return;
    c.s.growth_files.push_back(file_name_value(c.s, line));
  }
}

void read_stage2_packet(ReadContext& c) {
  while (next_line(c)) {
    std::string_view line = c.in.text();
    if (is_end_marker(line)) return;
    c.s.stage2str = packet_value(line);
    c.s.stage2_active = true;
  }
}

// ---------------------------------------------------------------- the scan

using PacketReader = void (*)(ReadContext&);

PacketReader reader_of(PacketId id) {
  switch (id) {
    case PacketId::region: return read_region_packet;
    case PacketId::alloc: return read_alloc_packet;
    case PacketId::emfac: return read_emfac_packet;
    case PacketId::deter: return read_deter_packet;
    case PacketId::growth: return read_growth_packet;
    case PacketId::pop: return read_pop_packet;
    case PacketId::options: return read_options_packet;
    case PacketId::period: return read_period_packet;
    case PacketId::runfiles: return read_runfiles_packet;
    case PacketId::sources: return read_sources_packet;
    case PacketId::stage2: return read_stage2_packet;
  }
  return nullptr;
}

void scan_packets(ReadContext& c) {
  while (!c.refused && next_line(c)) {
    std::string_view line = c.in.text();
    // Every packet name begins with "/": other lines need no closer look.
    size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos || line[first] != '/') continue;
    if (const Packet* p = packet_opened_by(header_text(line))) {
      c.s.*p->found = true;
      reader_of(p->id)(c);
    }
  }
}

void clear_found_flags(Scenario& s) {
  for (const Packet& p : packets) s.*p.found = false;
}

// ------------------------------------------------------------- the checks

bool any_packet_found(const Scenario& s) {
  for (const Packet& p : packets)
    if (p.marks_option_file && s.*p.found) return true;
  return false;
}

// The refusal of a file that is no option file or lacks a mandatory
// packet (the first one missing in the order of the table); nullopt when
// the file passes.
std::optional<ReadOutcome> check_packets(Services& sv, const std::string& full_path) {
  Scenario& s = sv.state;
  if (!any_packet_found(s)) {
    std::string text = "No packets found in the file: " + full_path +
                       "\nIt appears that this file is not a CALVANE options file.";
    sv.host.message(text, MsgKind::Exclamation, s.app_title);
    return refusal(Refusal::no_packets, std::move(text));
  }
  for (const Packet& p : packets) {
    if (!p.mandatory || s.*p.found) continue;
    std::string text = std::string("Cannot find the ") + p.name +
                       " packet in the options file.\nThe options file is corrupted.";
    sv.host.message(text, MsgKind::Exclamation, s.app_title);
    return refusal(Refusal::missing_packet, std::move(text), &p);
  }
  return std::nullopt;
}

void apply_defaults(Scenario& s) {
  if (!s.has_deter) s.deter_files.fill(std::string());
  if (!s.has_sources) s.sources_active = false;
  if (!s.has_stage2) s.stage2str = no_stage2_control;
}

// A read starts afresh once the file is open: the found flags, the
// sources and whether Stage II is in effect come from this file alone.
void begin_read(Scenario& s) {
  s.sources.clear();
  clear_found_flags(s);
  s.stage2_active = false;
}

ReadOutcome read_file(Services& sv, LineReader& in, const std::string& full_path) {
  Scenario& s = sv.state;
  ReadContext c{sv, s, in, full_path, 0, std::nullopt, false};
  scan_packets(c);
  in.close();
  if (c.refused) return *c.refused;
  if (auto refused = check_packets(sv, full_path)) return *refused;
  apply_defaults(s);
  ReadOutcome read;
  read.print = in.whole_print();
  return read;
}

ReadOutcome not_read(ReadResult result, std::string message) {
  ReadOutcome r;
  r.result = result;
  r.message = std::move(message);
  return r;
}

ReadOutcome read_option_file_through(Services& sv) {
  Scenario& s = sv.state;
  const std::string full_path = join_path(s.opt_dir, s.opt_file);
  LineReader in;
  bool opened = false;
  try {
    auto native = native_path(full_path);
    int failure = native ? in.open(*native) : err::path_not_found;
    if (failure == err::file_not_found || failure == err::path_not_found) {
      std::string text = "Cannot find options file: " + lower(full_path);
      sv.host.message(text, MsgKind::Plain, s.app_title);
      return not_read(ReadResult::not_opened, std::move(text));
    }
    if (failure) throw HostError(failure);
    opened = true;
    begin_read(s);
    return read_file(sv, in, full_path);
  } catch (const HostError& e) {
    std::string text = "Read options error " + e.text() + std::to_string(e.number());
    sv.host.message(text, MsgKind::Plain, s.app_title);
    return not_read(opened ? ReadResult::failed : ReadResult::not_opened, std::move(text));
  }
}

}  // namespace

ReadOutcome read_option_file(Services& outer) {
  // Every lookup of this read goes through one opening of the database.
  ReportsDbForRead db(outer.db);
  Services sv{outer.state, outer.host, db, outer.shell};
  ReadOutcome outcome = read_option_file_through(sv);
  db.end(sv.state, sv.host);
  return outcome;
}

}  // namespace cv
