// The name of a signal that ended a program, as the system describes it.
#pragma once

#include <string>

namespace cv {

// "Segmentation fault" for 11; "signal N" for a number the system has no
// text for.
std::string signal_description(int number);

}  // namespace cv
