// The session's runtime directory (XDG_RUNTIME_DIR), where the window
// system's libraries keep their runtime files.
#pragma once

namespace cv {

// When the session has no usable runtime directory (XDG_RUNTIME_DIR unset,
// not a directory, not the user's own or open to others), makes a private
// one under the temporary directory and names it in XDG_RUNTIME_DIR.
void ensure_runtime_dir();

}  // namespace cv
