// Where a packet of an option file begins and ends as the reader reads it.
// Each packet's reader has its own rule for the line that ends it (the
// /REGION/ reader looks at the value after the colon, the factor lists at
// the line without its blanks, /PERIOD/ counts lines). The writer skips a
// packet it rewrites and copies one it keeps by these same rules, so a save
// replaces exactly the lines the reader took for the packet, and a body
// line is never taken for the header of another packet.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "state/packets.h"

namespace cv {

// The known packet whose header the line is: its first character after
// leading blanks is "/" and the rest begins with a packet name (any case,
// anything may follow). nullptr for any other line.
const Packet* header_packet(std::string_view line);

// Whether a body line is the end marker of the packet, by the rule of the
// packet's reader (/PERIOD/ has none: it is read by position).
bool ends_packet(PacketId id, std::string_view line);

// The /PERIOD/ reader reads this many lines after the header: six values
// and the line that ends the packet, whatever they hold.
constexpr int period_line_count = 7;

// Follows the body of one packet line by line to the line where its reader
// stops: the end marker, the seventh line of /PERIOD/, or a line of
// /ALLOC FILES/ or /POP FILES/ that names a file already listed (adding it
// fails, which ends the packet's reader there).
class PacketExtent {
 public:
  explicit PacketExtent(PacketId id) : id_(id) {}
  // Takes the next body line; true when the packet's reader stops at it.
  bool is_last(std::string_view line);

 private:
  PacketId id_;
  int lines_ = 0;
  std::unordered_set<std::string> files_;  // file names listed so far, folded
};

}  // namespace cv
