// The three-line status text of the main window: run title, message file
// and output data file, each file with its size and time once it exists.
#pragma once

#include <optional>
#include <string>

#include "platform/fs.h"

namespace cv {

class Host;
struct Scenario;

// How a file is shown: its name alone when its directory is model_dir's
// "outputs" folder (letter case aside), else directory, separator and name;
// in lower case.
std::string shown_file(const std::string& dir, const std::string& name,
                       const std::string& model_dir);

// The details appended to a file's line: (15 - length of name) blanks, at
// most 12, then (7 - digits of size) blanks, the size, " bytes " and the
// time. Empty when either count of blanks would be negative.
std::string file_details(const std::string& name, const FileInfo& info, Host& host);

struct StatusText {
  std::string text;          // three lines joined by line feeds
  bool message_file_exists;  // decides the View Message File button
};

StatusText build_status_text(const Scenario& s, Host& host);

}  // namespace cv
