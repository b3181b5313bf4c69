/*
 * Asks the C library for a signal's description and falls back to its number.
 */
#include "platform/signal_text.h"

#include <string.h>

namespace cv {

std::string signal_description(int number) {
  const char* name = ::sigdescr_np(number);
  return name ? std::string(name) : "signal " + std::to_string(number);
}

}  // namespace cv
