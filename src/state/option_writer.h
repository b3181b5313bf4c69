// Writing an option file: the current option file is the template, copied
// line by line into the target with the owned packets rewritten from the
// scenario.
#pragma once

#include <string>

#include "state/services.h"

namespace cv {

class FileReplacement;

struct WriteResult {
  bool ok = false;
  int error_number = 0;  // the failure's number when !ok
  std::string error_text;
  explicit operator bool() const { return ok; }
};

// Writes the option file merged from opt_dir/opt_file and the scenario into
// out and, once it is complete, puts it in the place of the file out
// replaces. Every failure is reported to the user (and logged where the
// program logs it) and returned; the replaced file is then as it was.
WriteResult write_option_file(Scenario& s, Host& host, FileReplacement& out);

// The same for the file out_opt_dir/out_opt_file, which must not be the
// template (opt_dir/opt_file) itself.
WriteResult write_option_file(Scenario& s, Host& host);

}  // namespace cv
