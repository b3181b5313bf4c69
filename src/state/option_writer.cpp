#include "state/option_writer.h"

#include <algorithm>
#include <optional>

#include "base/errors.h"
#include "base/text.h"
#include "platform/fs.h"
#include "platform/host.h"
#include "platform/line_io.h"
#include "platform/replace_file.h"
#include "state/option_text.h"
#include "state/packet_extent.h"
#include "state/packets.h"
#include "state/scenario.h"

namespace cv {
namespace {

constexpr const char* written_by = "Written by Calvane interface at ";

// Label, colon and blank of a body line: the label padded to 19 characters.
std::string label(std::string_view text) {
  return pad_right(text, 19) + ": ";
}

// ------------------------------------------------------------ packet writers

void write_options_packet(LineWriter& out, const Scenario& s) {
  out.write_line(packet_name(PacketId::options));
  out.write_line("Title 1            : " + s.title1str);
  out.write_line("Title 2            : " + s.title2str);
  out.write_line("Fuel RVP for gas   : " + s.fulrvpstr);
  out.write_line("Oxygen Weight %    : " + s.pcoxygenstr);
  out.write_line("Gas sulfur %       : " + s.so2gasstr);
  out.write_line("Diesel sulfur %    : " + s.so2dieselstr);
  out.write_line("CNG/LPG sulfur %   : " + s.so2cngstr);
  out.write_line("Minimum temper. (F): " + s.mintempstr);
  out.write_line("Maximum temper. (F): " + s.maxtempstr);
  out.write_line("Average temper. (F): " + s.avgtempstr);
  out.write_line("Altitude of region : " + s.altitudestr);
  out.write_line("/END/");
}

// The word for value i of a table, or nothing when i is outside it.
template <size_t N>
std::string name_at(const std::array<const char*, N>& words, int i) {
  const char* word = word_for(words, i);
  return word ? word : "";
}

void write_period_packet(LineWriter& out, const Scenario& s) {
  out.write_line(packet_name(PacketId::period));
  out.write_line("Period type        : " + name_at(period_type_words, s.period_type));
  out.write_line("Summation type     : " + name_at(sum_type_words, s.sum_type));
  out.write_line("Year of episode    : " + s.episode_year);
  out.write_line("Season of year     : " +
                 (s.period_type == 2 ? name_at(season_words, s.season_no) : std::string()));
  out.write_line("Month of year      : " +
                 (s.period_type == 1 ? name_at(month_words, s.month_no) : std::string()));
  out.write_line("Weekday or weekend : " + name_at(day_words, s.day_type));
  out.write_line("/END/");
}

// The label of a /REGION/ line: 19 characters at most, a long one keeping
// its first 16 characters, a blank and its last two (the abbreviation).
std::string region_label(const RegionCls& r, int level) {
  std::string text;
  if (r.isState)
    text = level == 2 ? "All " + r.statename : r.statename;
  else
    text = r.county + " " + r.abbr;
  if (text.size() > 19) text = text.substr(0, 16) + " " + text.substr(text.size() - 2);
  // The reader takes the code from after the line's first colon: a colon in
  // a name (the county table's text) would move it into the code.
  std::replace(text.begin(), text.end(), ':', ' ');
  return label(text);
}

void write_region_packet(LineWriter& out, const Scenario& s) {
  out.write_line(packet_name(PacketId::region));
  out.write_line("Region Level       : " + name_at(region_level_words, s.region_level));
  for (const auto& e : s.regions.entries()) {
    out.write_line(region_label(*e.item, s.region_level) + e.item->code);
    if (out.failed()) return;
  }
  out.write_line("/END/");
}

void write_sources_packet(LineWriter& out, const Scenario& s) {
  if (!s.sources_active) return;
  out.write_line(packet_name(PacketId::sources));
  for (const auto& src : s.sources) out.write_line(std::string(19, ' ') + ":" + src.scc);
  out.write_line("/END/");
}

// A file list line: the descriptor and the file name. A file read from a
// line without a colon has no descriptor; when its name begins like the end
// marker, the blank it had before it is kept, so the line does not end the
// packet when it is read back.
std::string file_list_line(const Scenario& s, const AllocCls& item) {
  std::string line = item.descriptor + file_name_text(s, item.allocfile);
  if (item.descriptor.empty() && ends_packet(PacketId::alloc, line)) line.insert(0, 1, ' ');
  return line;
}

void write_file_list(LineWriter& out, const Scenario& s, PacketId id, const AllocList& list) {
  out.write_line(packet_name(id));
  for (const auto& e : list.entries()) {
    out.write_line(file_list_line(s, *e.item));
    if (out.failed()) return;
  }
  out.write_line("/END/");
}

void write_alloc_packet(LineWriter& out, const Scenario& s) {
  write_file_list(out, s, PacketId::alloc, s.alloc_files);
}

void write_pop_packet(LineWriter& out, const Scenario& s) {
  write_file_list(out, s, PacketId::pop, s.pop_files);
}

void write_growth_packet(LineWriter& out, const Scenario& s) {
  out.write_line(packet_name(PacketId::growth));
  for (const auto& f : s.growth_files)
    out.write_line("Growth FILE        : " + file_name_text(s, f));
  out.write_line("/END/");
}

void write_factor_list(LineWriter& out, const Scenario& s, PacketId id,
                       const std::array<std::string, pollutant_count>& files) {
  out.write_line(packet_name(id));
  for (int i = 0; i < pollutant_count; ++i) {
    if (trim(files[i]).empty()) continue;
    out.write_line(label(pollutant_labels[i]) + file_name_text(s, files[i]));
  }
  out.write_line("/END/");
}

void write_emfac_packet(LineWriter& out, const Scenario& s) {
  write_factor_list(out, s, PacketId::emfac, s.emfac_files);
}

void write_deter_packet(LineWriter& out, const Scenario& s) {
  if (!s.has_deter) return;
  write_factor_list(out, s, PacketId::deter, s.deter_files);
}

void write_runfiles_packet(LineWriter& out, const Scenario& s) {
  out.write_line(packet_name(PacketId::runfiles));
  // The ninth run file (NET REPORT) is written only when one is chosen, so
  // files without it keep the eight lines the model has always read.
  int count = s.run_files[run_file::net_report].empty() ? run_file_count - 1 : run_file_count;
  for (int i = 0; i < count; ++i)
    out.write_line(std::string(run_descriptors[i]) + "        : " +
                   file_name_text(s, s.run_files[i]));
  out.write_line("/END/");
}

void write_stage2_packet(LineWriter& out, Scenario& s) {
  if (s.stage2str.empty()) s.stage2str = no_stage2_control;
  out.write_line(packet_name(PacketId::stage2));
  out.write_line("Control Factor     : " + (s.stage2_active ? s.stage2str : no_stage2_control));
  out.write_line("/END/");
}

// ------------------------------------------------------------ the template

// Reads and discards the template's packet up to and including the line
// where its reader stops, or to the end of the template. False when the
// template ended first.
bool skip_packet(LineReader& in, PacketId id) {
  PacketExtent extent(id);
  while (in.next())
    if (extent.is_last(in.text())) return true;
  return false;
}

// Copies the template's packet unchanged up to and including the line where
// its reader stops; its body lines are the packet's own, never headers of
// packets to rewrite. False when the template ended inside the packet before
// any end marker (a truncated file).
bool copy_packet(LineReader& in, LineWriter& out, PacketId id) {
  PacketExtent extent(id);
  bool marker_last = false;
  while (!out.failed() && in.next()) {
    out.write_raw(in.raw());
    if (extent.is_last(in.text())) return true;
    marker_last = is_end_marker(in.text());
  }
  return marker_last;
}

using PacketWriter = void (*)(LineWriter&, Scenario&);

template <void (*F)(LineWriter&, const Scenario&)>
void as_mutable(LineWriter& out, Scenario& s) {
  F(out, s);
}

PacketWriter writer_of(PacketId id) {
  switch (id) {
    case PacketId::region: return as_mutable<write_region_packet>;
    case PacketId::alloc: return as_mutable<write_alloc_packet>;
    case PacketId::emfac: return as_mutable<write_emfac_packet>;
    case PacketId::deter: return as_mutable<write_deter_packet>;
    case PacketId::growth: return as_mutable<write_growth_packet>;
    case PacketId::pop: return as_mutable<write_pop_packet>;
    case PacketId::options: return as_mutable<write_options_packet>;
    case PacketId::period: return as_mutable<write_period_packet>;
    case PacketId::runfiles: return as_mutable<write_runfiles_packet>;
    case PacketId::sources: return as_mutable<write_sources_packet>;
    case PacketId::stage2: return write_stage2_packet;
  }
  return nullptr;
}

struct Markers {
  std::array<bool, packets.size()> rewritten{};  // by packet id
  // A packet of a known name was copied and the template ended inside it:
  // packets appended at the end would be read as part of it.
  bool copied_packet_open = false;
  bool done(PacketId id) const { return rewritten[static_cast<size_t>(id)]; }
};

// Rewrites a packet of the template from the scenario in its place. The
// source list is written once, at the first /SOURCE CATEGORY/ packet: the
// reader gathers the codes of every such packet into it, so a later packet
// is dropped (its codes are in the list already).
void rewrite_packet(LineReader& in, LineWriter& out, Scenario& s, const Packet& p, Markers& done) {
  skip_packet(in, p.id);
  const bool written_before = done.done(p.id);
  if (!(p.id == PacketId::sources && written_before)) writer_of(p.id)(out, s);
  done.rewritten[static_cast<size_t>(p.id)] = true;
}

// Copies the template into the target, rewriting the owned packets in place.
// Packets are found as the reader finds them: a known packet's body, up to
// where its reader stops, is the packet's alone.
void merge_template(LineReader& in, LineWriter& out, Scenario& s, Markers& done) {
  while (!out.failed() && in.next()) {
    std::string_view text = in.text();
    const Packet* opened = header_packet(text);
    if (!opened) {
      // Outside the known packets only the newest "Written by" line is
      // kept: the first one. Inside a packet it is a value like any other.
      if (!contains(text, written_by)) out.write_raw(in.raw());
      continue;
    }
    if (rewritten_on_save(*opened, s)) {
      rewrite_packet(in, out, s, *opened, done);
      continue;
    }
    out.write_raw(in.raw());
    done.copied_packet_open = !copy_packet(in, out, opened->id);
  }
}

// The packets a template without them still needs, at its end.
void append_missing_packets(LineWriter& out, Scenario& s, const Markers& done) {
  bool deter = s.has_deter && !done.done(PacketId::deter);
  bool sources = s.has_sources && !done.done(PacketId::sources) && s.sources_active;
  bool stage2 = !done.done(PacketId::stage2);
  // A template whose last line has no line end gets one before more lines.
  const bool appending = deter || sources || stage2;
  if (appending && !out.at_line_start()) out.write_raw("\r\n");
  // A template that ends inside a packet (a truncated file) has it closed
  // first, so the appended packets stand on their own.
  if (appending && done.copied_packet_open) out.write_line("/END/");
  if (deter) write_deter_packet(out, s);
  if (sources) write_sources_packet(out, s);
  if (stage2) write_stage2_packet(out, s);
}

// --------------------------------------------------------------- failures

WriteResult report_failure(Scenario& s, Host& host, const char* step, int number) {
  host.log_channel().write_line(std::string("Newoptions code  ") + step + " " + s.opt_file);
  host.message("file error " + std::to_string(number), MsgKind::Plain, s.app_title);
  WriteResult r;
  r.ok = false;
  r.error_number = number;
  r.error_text = error_text(number);
  return r;
}

// Copies the template into out with the owned packets rewritten. Returns 0,
// or the number of the first failure of a read or a write.
int merge_into(Scenario& s, Host& host, LineReader& in, int out_fd) {
  LineWriter out(out_fd);
  int failure = 0;
  try {
    std::optional<std::string> now = host.now_text();
    out.write_line(written_by + (now ? *now : std::string("Problem with Now function")));
    Markers done;
    merge_template(in, out, s, done);
    if (!out.failed()) append_missing_packets(out, s, done);
  } catch (const HostError& e) {
    failure = e.number();
  }
  int written = out.finish();
  return failure ? failure : written;
}

}  // namespace

WriteResult write_option_file(Scenario& s, Host& host, FileReplacement& out) {
  auto templ = native_path(join_path(s.opt_dir, s.opt_file));
  LineReader in;
  if (!templ) return report_failure(s, host, "2.4", err::path_not_found);
  if (int e = in.open(*templ)) return report_failure(s, host, "2.4", e);

  // From here on every failure (a read of the template, a write, the sync
  // and rename of the finished file) is reported, and the replaced file
  // stays as it was.
  int failure = merge_into(s, host, in, out.fd());
  in.close();
  if (!failure) failure = out.commit();
  if (failure) {
    out.discard();
    return report_failure(s, host, "2.5", failure);
  }
  WriteResult r;
  r.ok = true;
  return r;
}

WriteResult write_option_file(Scenario& s, Host& host) {
  auto target = native_path(join_path(s.out_opt_dir, s.out_opt_file));
  auto templ = native_path(join_path(s.opt_dir, s.opt_file));
  if (!target) return report_failure(s, host, "2.3", err::path_not_found);
  if (templ && same_file(*target, *templ))
    return report_failure(s, host, "2.3", err::path_file_access);
  try {
    FileReplacement out(*target);
    return write_option_file(s, host, out);
  } catch (const HostError& e) {
    return report_failure(s, host, "2.3", e.number());
  }
}

}  // namespace cv
