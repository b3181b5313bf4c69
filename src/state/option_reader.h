// Reading an option file (opt_dir/opt_file) into the scenario.
#pragma once

#include "state/services.h"

namespace cv {

void read_option_file(Services& sv);

}  // namespace cv
