#include "state/packet_extent.h"

#include "base/text.h"
#include "state/option_text.h"

namespace cv {

const Packet* header_packet(std::string_view line) {
  // Every packet name begins with "/": other lines need no closer look.
  size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos || line[first] != '/') return nullptr;
  return packet_opened_by(header_text(line));
}

bool ends_packet(PacketId id, std::string_view line) {
  switch (id) {
    case PacketId::region:
      // Only the value counts: "/END/" alone, or after a label and colon.
      return packet_value(line) == "/END/";
    case PacketId::emfac:
    case PacketId::deter:
    case PacketId::sources:
      // The marker may stand after leading blanks.
      return starts_with(upper(trim_left(line)), "/END/");
    case PacketId::period: return false;
    case PacketId::alloc:
    case PacketId::pop:
    case PacketId::growth:
    case PacketId::options:
    case PacketId::runfiles:
    case PacketId::stage2: return is_end_marker(line);
  }
  return is_end_marker(line);
}

namespace {

// The key a file list line is kept under: its file name, without regard to
// case, as the list compares its keys.
std::string file_key(std::string_view line) {
  size_t colon = line.find(':');
  return fold(trim(colon == std::string_view::npos ? line : line.substr(colon + 1)));
}

}  // namespace

bool PacketExtent::is_last(std::string_view line) {
  ++lines_;
  if (id_ == PacketId::period) return lines_ >= period_line_count;
  if (ends_packet(id_, line)) return true;
  if (id_ == PacketId::alloc || id_ == PacketId::pop) return !files_.insert(file_key(line)).second;
  return false;
}

}  // namespace cv
