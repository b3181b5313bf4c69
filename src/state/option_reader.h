// Reading an option file (opt_dir/opt_file) into the scenario.
#pragma once

#include <optional>
#include <string>

#include "platform/file_stamp.h"
#include "state/services.h"

namespace cv {

struct Packet;

// What a read came to. Every message about it has been shown by the time
// the reader returns.
enum class ReadResult {
  read,                 // read to its end, and every check passed
  not_opened,           // the file could not be opened: the scenario is as it was
  failed,               // reading stopped at a failure; what was read before it stays
  another_file_wanted,  // the file is refused: the user is to choose another one
};

// Why a file is refused.
enum class Refusal {
  none,
  no_packets,       // it holds no packet of an option file
  missing_packet,   // a mandatory packet is missing: `missing` names it
  corrupt_sources,  // /SOURCE CATEGORY/ has run into other lines (too many unknown codes)
};

struct ReadOutcome {
  ReadResult result = ReadResult::read;
  Refusal refusal = Refusal::none;
  const Packet* missing = nullptr;
  std::string message;  // the message shown about the refusal or the failure
  // The print of the file's bytes as this read took them in, for a file
  // read to its end.
  std::optional<ContentPrint> print;

  bool another_file_wanted() const { return result == ReadResult::another_file_wanted; }
};

// Reads opt_dir/opt_file into the scenario, packet by packet; the file's
// names are left as they are. The reader reaches no window: the caller sets
// the caption and refreshes the status display, and when another file is
// wanted it lets the user choose one and reads that with this function.
// A format error that ends the program ends it here (Host::end_process).
ReadOutcome read_option_file(Services& sv);

}  // namespace cv
