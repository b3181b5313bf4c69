// Which desktop entries name a program that shows a file where the user
// sees it, and where an entry id is found.
#include "platform/desktop_entry.h"

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

namespace cv::test {
namespace {

// The name becomes part of the test's name through the generator at the end of the list, so it
// must be unique and made of letters, digits or underscores.
struct EntryCase {
  const char* name;
  const char* text;
  bool opens_window;
};

class DesktopEntryText : public ::testing::TestWithParam<EntryCase> {};

TEST_P(DesktopEntryText, OpensAWindowOnlyWhenItNeedsNoTerminal) {
  EXPECT_EQ(desktop_entry_opens_window(GetParam().text), GetParam().opens_window);
}

// The true cases share an entry group with Type=Application and an Exec line, and a Terminal key
// that is absent or false. Each false case breaks one of these conditions, sets Hidden, or has no
// entry group at all. In GroupBeforeTheEntry the Terminal=false belongs to [X-Vendor], so the
// later Terminal=true decides and the result is false.
INSTANTIATE_TEST_SUITE_P(
    Entries, DesktopEntryText,
    ::testing::Values(
        EntryCase{"WindowProgram",
                  "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=gedit %U\n", true},
        EntryCase{"TerminalFalse",
                  "[Desktop Entry]\nType=Application\nExec=kate %U\nTerminal=false\n", true},
        EntryCase{"ConsoleEditor",
                  "[Desktop Entry]\nName=Vim\nType=Application\nExec=vim %F\nTerminal=true\n",
                  false},
        EntryCase{"BlanksAroundTheEqualsSign",
                  "[Desktop Entry]\nType = Application\nExec = nano %F\nTerminal = true\n", false},
        EntryCase{"CrLfLines",
                  "[Desktop Entry]\r\nType=Application\r\nExec=vi\r\nTerminal=true\r\n", false},
        // An action's group may run in a terminal; the program itself does not.
        EntryCase{"TerminalOnlyInAnAction",
                  "[Desktop Entry]\nType=Application\nExec=gedit %U\nActions=t;\n\n"
                  "[Desktop Action t]\nExec=gedit --in-terminal\nTerminal=true\n",
                  true},
        // The keys of another group ahead of the entry's own do not count.
        EntryCase{"GroupBeforeTheEntry",
                  "# comment\n[X-Vendor]\nTerminal=false\n[Desktop Entry]\nType=Application\n"
                  "Exec=vim\nTerminal=true\n",
                  false},
        EntryCase{"Hidden", "[Desktop Entry]\nType=Application\nExec=gedit\nHidden=true\n", false},
        EntryCase{"NoCommand", "[Desktop Entry]\nType=Application\nName=Nothing\n", false},
        EntryCase{"ALink", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n", false},
        EntryCase{"NoEntryGroup", "Type=Application\nExec=gedit\n", false},
        EntryCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopEntryFile, FoundInTheFirstFolderThatHoldsItAndDashesMayBeSubfolders) {
  ScratchDir scratch;
  const std::string user = scratch.make_dir("user/applications");
  const std::string system = scratch.make_dir("system/applications");
  scratch.make_dir("system/applications/kde4");
  write_file(user + "/gedit.desktop", "user");
  write_file(system + "/gedit.desktop", "system");
  write_file(system + "/vim.desktop", "system");
  write_file(system + "/kde4/kate.desktop", "system");
  // A folder that bears the name of an entry, to show below that it is not taken for one.
  scratch.make_dir("user/applications/folder.desktop");
  // The order is the precedence: the user's folder is searched before the system's.
  const std::vector<std::string> dirs{user, system};

  // Both folders hold this file, and the one listed first wins.
  EXPECT_EQ(find_desktop_entry("gedit.desktop", dirs), user + "/gedit.desktop");
  EXPECT_EQ(find_desktop_entry("vim.desktop", dirs), system + "/vim.desktop");
  // No file has the dashed name itself. With the dash read as a separator, kde4-kate.desktop leads
  // to kde4/kate.desktop.
  EXPECT_EQ(find_desktop_entry("kde4-kate.desktop", dirs), system + "/kde4/kate.desktop");
  EXPECT_EQ(find_desktop_entry("emacs.desktop", dirs), std::nullopt);
  // The name exists in the user's folder, but as a directory, so the search ends with nothing.
  EXPECT_EQ(find_desktop_entry("folder.desktop", dirs), std::nullopt);
  // An id is a name, never a path out of the folders.
  EXPECT_EQ(find_desktop_entry("../applications/gedit.desktop", {system}), std::nullopt);
  // Joined to a folder, an empty id would name the folder itself, which is no entry.
  EXPECT_EQ(find_desktop_entry("", dirs), std::nullopt);
}

}  // namespace
}  // namespace cv::test
