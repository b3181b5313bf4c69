/*
 * Turns message kinds into words and ends a run through the host's own services.
 */
#include "platform/host.h"

#include <cstdlib>

namespace cv {

const char* kind_name(MsgKind kind) {
  switch (kind) {
    case MsgKind::Plain: return "plain";
    case MsgKind::Exclamation: return "exclamation";
    case MsgKind::Information: return "information";
    case MsgKind::Critical: return "critical";
  }
  // Reached only by a value outside the enumerators, which then reads as plain.
  return "plain";
}

void fini(Host& host) {
  LogChannel& log = host.log_channel();
  log.write_line("Ending run");
  log.write_line("****************************");
  log.close();
  // Comes after the close because no later statement here could still close the log.
  host.end_process(0);
  std::_Exit(0);  // end_process never returns; this only satisfies the compiler
}

}  // namespace cv
