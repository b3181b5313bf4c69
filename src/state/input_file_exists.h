// The existence test of the input-file dialogs: whether a path text names at
// least one normal file.
#pragma once

#include <string>

namespace cv {

// True when a directory search for path finds at least one normal file: not a
// folder, not a hidden file (a name beginning with "."), and for a name with
// the wildcards '*' or '?' any matching normal file ("name.*" matches "name"
// without an extension too, so "*.*" matches every file). An empty path passes (no
// file is given). The directory part is resolved as every path of the program
// is (drive letters, components in another letter case); the name part then
// matches without regard to case, so a path written on a Windows host still
// finds its file here.
bool input_file_exists(const std::string& path);

}  // namespace cv
