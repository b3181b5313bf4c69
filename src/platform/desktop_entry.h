// The desktop's program entries (.desktop files): where the entry of an id
// is found and whether the program it describes shows a file where the user
// sees it. A default program that runs in a terminal (Terminal=true, as a
// console editor's entry says) opens the file in nothing visible when a
// window program starts it, so it is no usable default for showing one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cv {

// The folders entries are looked up in, first the one that wins:
// $XDG_DATA_HOME/applications (default ~/.local/share/applications), then
// the applications folder of each of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share).
std::vector<std::string> desktop_application_dirs();

// The file of an entry id ("org.gnome.gedit.desktop") in those folders. A
// dash of the id may also stand for a subfolder ("kde4-kate.desktop" is
// found as kde4/kate.desktop).
std::optional<std::string> find_desktop_entry(const std::string& id,
                                              const std::vector<std::string>& dirs);

// Whether the text of an entry describes a program that opens a window of
// its own: an application with a command, neither hidden nor run in a
// terminal. Only the [Desktop Entry] group counts.
bool desktop_entry_opens_window(const std::string& text);

// Whether the entry id (as `xdg-mime query default` prints it; the first of
// a ';' list counts) names such a program that is installed.
bool usable_desktop_default(const std::string& id);

}  // namespace cv
