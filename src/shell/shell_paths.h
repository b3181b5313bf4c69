// Path texts (Windows-1252, as the scenario holds them) turned into native
// paths where the shell hands them to the file system or to a started
// program.
#pragma once

#include <string>

namespace cv {

// The native path of a path text; a text that cannot be mapped (a drive
// letter without a mapping) is kept as spelled, so that using it fails like
// a missing file and the failure is reported where it happens.
std::string native_or_spelled(const std::string& path_text);

// The native path of a path text; HostError(path_not_found) when it cannot
// be mapped or is empty.
std::string native_or_throw(const std::string& path_text);

}  // namespace cv
