// The packets of an option file that the program knows: each one's header
// name, the flag a read sets when it finds the packet, the flag a dialog
// sets when the user changes it, and how a save, the reader's checks and
// the Diagnostic window treat it. The reader, the writer, the Diagnostic
// window and cv-opt all go through this one table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "state/scenario.h"

namespace cv {

// In the order of the table below.
enum class PacketId {
  region,
  alloc,
  emfac,
  deter,
  growth,
  pop,
  options,
  period,
  runfiles,
  sources,
  stage2,
};

struct Packet {
  PacketId id;
  const char* name;          // the header line's text, "/REGION/"
  bool Scenario::*found;     // set by a read that meets the packet's header
  const char* found_flag;    // that flag's name in the scenario ("has_region")
  bool Scenario::*changed;   // set when the user changes the packet; nullptr: none
  const char* changed_flag;  // that flag's name; nullptr: none
  bool always_rewritten;     // every save writes it from the scenario, changed or not
  bool mandatory;            // a file without it is refused and another one wanted
  bool marks_option_file;    // finding it tells an option file from any other text
  bool in_diagnostic;        // the Diagnostic window lists its lines
};

// The order is the one of the reader's checks: the mandatory packets come
// in the order their absence is reported.
// clang-format off
inline constexpr std::array<Packet, 11> packets = {{
    {PacketId::region, "/REGION/", &Scenario::has_region, "has_region",
     &Scenario::region_changed, "region_changed", false, true, true, true},
    {PacketId::alloc, "/ALLOC FILES/", &Scenario::has_alloc, "has_alloc",
     &Scenario::alloc_changed, "alloc_changed", false, true, true, true},
    {PacketId::emfac, "/EMFAC FILES/", &Scenario::has_emfac, "has_emfac",
     &Scenario::emfac_changed, "emfac_changed", false, true, true, true},
    {PacketId::deter, "/DETERIORATE FILES/", &Scenario::has_deter, "has_deter",
     nullptr, nullptr, true, false, false, true},
    {PacketId::growth, "/GROWTH FILES/", &Scenario::has_growth, "has_growth",
     &Scenario::growth_changed, "growth_changed", false, false, true, true},
    {PacketId::pop, "/POP FILES/", &Scenario::has_pop, "has_pop",
     &Scenario::pop_changed, "pop_changed", false, true, true, true},
    {PacketId::options, "/OPTIONS/", &Scenario::has_options, "has_options",
     &Scenario::options_changed, "options_changed", false, true, true, false},
    {PacketId::period, "/PERIOD/", &Scenario::has_period, "has_period",
     &Scenario::period_changed, "period_changed", false, true, true, true},
    {PacketId::runfiles, "/RUNFILES/", &Scenario::has_runfiles, "has_runfiles",
     nullptr, nullptr, true, true, true, true},
    {PacketId::sources, "/SOURCE CATEGORY/", &Scenario::has_sources, "has_sources",
     &Scenario::sources_changed, "sources_changed", true, false, false, true},
    {PacketId::stage2, "/STAGE II/", &Scenario::has_stage2, "has_stage2",
     &Scenario::stage2_changed, "stage2_changed", true, false, false, false},
}};
// clang-format on

constexpr const Packet& packet(PacketId id) {
  return packets[static_cast<std::size_t>(id)];
}

constexpr const char* packet_name(PacketId id) {
  return packet(id).name;
}

// The known packet whose header begins header_text (a line without its
// leading blanks, in upper case); nullptr when it opens none.
const Packet* packet_opened_by(std::string_view header_text);

// Whether a save writes the packet from the scenario rather than copying it.
bool rewritten_on_save(const Packet& p, const Scenario& s);

}  // namespace cv
