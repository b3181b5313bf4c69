#include "state/packets.h"

namespace cv {

namespace {

constexpr bool ids_in_table_order() {
  for (std::size_t i = 0; i < packets.size(); ++i)
    if (static_cast<std::size_t>(packets[i].id) != i) return false;
  return true;
}
static_assert(ids_in_table_order(), "packet(id) indexes the table by id");

}  // namespace

const Packet* packet_opened_by(std::string_view header_text) {
  // No packet name begins another one, so the first match is the only one.
  for (const Packet& p : packets)
    if (header_text.starts_with(p.name)) return &p;
  return nullptr;
}

bool rewritten_on_save(const Packet& p, const Scenario& s) {
  return p.always_rewritten || (p.changed && s.*p.changed);
}

}  // namespace cv
