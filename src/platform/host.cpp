#include "platform/host.h"

namespace cv {

void fini(Host& host) {
  LogChannel& log = host.log_channel();
  log.write_line("Ending run");
  log.write_line("****************************");
  log.close();
  host.end_process(0);
}

}  // namespace cv
