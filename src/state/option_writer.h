// Writing an option file: the current option file is the template, copied
// line by line into the target with the owned packets rewritten from the
// scenario.
#pragma once

#include <string>

#include "state/services.h"

namespace cv {

struct WriteResult {
  bool ok = false;
  int error_number = 0;  // the failure's number when !ok
  std::string error_text;
  explicit operator bool() const { return ok; }
};

// Writes out_opt_dir/out_opt_file from opt_dir/opt_file and the scenario.
// Every failure is reported to the user (and logged where the program logs
// it) and returned, so callers never replace a file by a partial one.
WriteResult write_option_file(Scenario& s, Host& host);

// A new file name "CVxxxx.TMP" created exclusively (as an empty file) in dir
// (native or program-style text). Returns the file name part only. Throws
// HostError when no file can be created there.
std::string temp_option_name(const std::string& dir);

}  // namespace cv
