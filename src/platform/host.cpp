#include "platform/host.h"

#include <cstdlib>

namespace cv {

void fini(Host& host) {
  LogChannel& log = host.log_channel();
  log.write_line("Ending run");
  log.write_line("****************************");
  log.close();
  host.end_process(0);
  std::_Exit(0);  // end_process never returns; this only satisfies the compiler
}

}  // namespace cv
