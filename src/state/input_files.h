// The labels of the allocation and population files of the input-file
// dialogs.
#pragma once

#include <string>

namespace cv {

// The label of an allocation file: "Allocation File    : ", the default.
extern const char* const default_alloc_descriptor;
// The descriptor every committed population file carries.
extern const char* const population_descriptor;

// The descriptor of a new allocation list entry made from path: at most the
// last 14 characters of the path are searched for a folder separator ('\'
// or '/', so native paths from the chooser are labelled too);
// from the first '_' after it the rest of the path is compared, without
// regard to case, with the file suffixes of the allocation category table.
// A match gives that category's label, anything else the default label.
std::string alloc_descriptor_for(const std::string& path);

}  // namespace cv
