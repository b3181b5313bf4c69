// Path texts and file system entries of every awkward kind reach the path
// helpers: symlink loops, dangling links, files used as directories,
// unreadable folders, a drive mapped to a folder that has vanished, names
// with blanks, quotes and newlines. The helpers answer "no such file" (or
// the true answer) and never hang or crash.
#include "support/hostile_fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/fs.h"
#include "support/child_process.h"

namespace cv {
namespace {

using test::HostileDir;

// Covers a two-link cycle (a.opt and b.opt), a link that names itself, a spelling that differs
// only in case, and a path that runs through the looping link.
TEST(HostileFs, SymlinkLoopsAreNeitherFilesNorDirectories) {
  HostileDir d("loops");
  test::make_symlink_loop(d / "a.opt", d / "b.opt");
  ASSERT_EQ(::symlink((d / "self").c_str(), (d / "self").c_str()), 0);
  for (const char* name : {"a.opt", "b.opt", "self", "A.OPT", "self/x/y"}) {
    std::string p = d / name;
    EXPECT_FALSE(file_exists(p, FileKind::File)) << name;
    EXPECT_FALSE(file_exists(p, FileKind::Directory)) << name;
    EXPECT_FALSE(is_directory(p)) << name;
    EXPECT_FALSE(file_info(p).has_value()) << name;
    // native_path still gives a value here. It translates the text and does not promise that the
    // path can be opened, so callers need file_exists or file_info for that.
    EXPECT_TRUE(native_path(p).has_value()) << name;
  }
  EXPECT_TRUE(list_files(d.path(), "*").empty());
  EXPECT_TRUE(list_files(d / "self", "*").empty());
}

// Again points back to its own folder, so the path grows without leaving Data. The lower-case
// spelling makes the helpers match data and again against Data and Again at every level.
TEST(HostileFs, ADirectoryLinkToItselfResolvesWithoutEndlessDescent) {
  HostileDir d("selfdir");
  ::mkdir((d / "Data").c_str(), 0755);
  test::write_bytes(d / "Data/x.alo", "x");
  ASSERT_EQ(::symlink(".", (d / "Data/Again").c_str()), 0);
  std::string deep = d.path() + "/data";
  // Forty rounds keep within the 40 symbolic links Linux follows in one path lookup. A larger
  // count could fail with ELOOP instead of testing the helpers.
  for (int i = 0; i < 40; ++i) deep += "/again";
  EXPECT_TRUE(file_exists(deep + "/X.ALO", FileKind::File));
  EXPECT_FALSE(file_exists(deep + "/missing.alo", FileKind::File));
  auto names = list_files(deep, "*.alo");
  ASSERT_EQ(names.size(), 1u);
  // The listing gives the name as stored on disk, and Again is left out because it does not match
  // the pattern.
  EXPECT_EQ(names[0], "x.alo");
}

TEST(HostileFs, DanglingLinksAndFilesUsedAsDirectories) {
  HostileDir d("dangling");
  ASSERT_EQ(::symlink((d / "gone").c_str(), (d / "link.opt").c_str()), 0);
  test::write_bytes(d / "plain.opt", "x");
  EXPECT_FALSE(file_exists(d / "link.opt", FileKind::File));
  // A path that continues below a plain file fails as a missing one does; it is no error the
  // caller must handle.
  EXPECT_FALSE(file_exists(d / "plain.opt/inner.opt", FileKind::Directory));
  EXPECT_FALSE(file_info(d / "plain.opt/inner.opt").has_value());
  EXPECT_TRUE(list_files(d / "plain.opt", "*").empty());
  // link.opt matches the pattern too but is left out, since its target does not exist.
  EXPECT_EQ(list_files(d.path(), "*.opt"), std::vector<std::string>{"plain.opt"});
}

TEST(HostileFs, AVanishedDriveNamesNoFile) {
  HostileDir d("drive");
  std::string root = d / "mounted";
  ::mkdir(root.c_str(), 0755);
  test::write_bytes(root + "/model.opt", "x");
  ::setenv("CVGUI_DRIVE_V", root.c_str(), 1);
  // This must succeed first: it proves that the drive mapping works, so the failures below can
  // only come from the removed folder.
  EXPECT_TRUE(file_exists("V:\\MODEL.OPT", FileKind::File));
  ::unlink((root + "/model.opt").c_str());
  ::rmdir(root.c_str());
  // The variable is still set and only its folder is gone, so an answer remembered from the check
  // above would fail here.
  EXPECT_FALSE(file_exists("V:\\MODEL.OPT", FileKind::File));
  EXPECT_FALSE(file_exists("V:\\", FileKind::Directory));
  EXPECT_TRUE(list_files("V:\\", "*").empty());
  ::unsetenv("CVGUI_DRIVE_V");
}

TEST(HostileFs, NamesWithBlanksQuotesAndNewlinesAreTakenLiterally) {
  HostileDir d("names");
  // Each name would be split, expanded or run if it passed through a shell, or could be taken for
  // an option because of its leading dash.
  const std::string names[] = {"a b.opt",  "it's \"x\".opt", "semi;colon.opt", "$(touch x).opt",
                               "`id`.opt", "new\nline.opt",  "-leading.opt"};
  for (const auto& n : names) test::write_bytes(d / n, "x");
  for (const auto& n : names) {
    EXPECT_TRUE(file_exists(d / n, FileKind::File)) << n;
    // A name that exists exactly as written comes back unchanged, with no quoting or escaping
    // added.
    EXPECT_EQ(native_path(d / n).value_or(""), d / n) << n;
  }
  EXPECT_EQ(list_files(d.path(), "*.opt").size(), std::size(names));
  EXPECT_FALSE(file_exists(d / "x", FileKind::File));  // nothing was run
}

// Two ways to be too long: one component of 70000 bytes, far over the 255 a Linux file name may
// have, and many short components.
TEST(HostileFs, VeryLongPathTextsAreRejectedQuietly) {
  std::string huge(70000, 'a');
  EXPECT_FALSE(file_exists("/tmp/" + huge, FileKind::File));
  EXPECT_FALSE(file_info(huge).has_value());
  EXPECT_TRUE(list_files(huge, "*").empty());
  std::string many = "/tmp";
  // Each component is one letter, but the whole text is 4 + 5000 * 2 = 10004 bytes, over the 4096
  // of PATH_MAX.
  for (int i = 0; i < 5000; ++i) many += "/x";
  EXPECT_FALSE(file_exists(many, FileKind::Directory));
}

TEST(HostileFs, UnreadableFoldersListNothingAndHideTheirFiles) {
  HostileDir d("unreadable");
  std::string locked = d / "Locked";
  ::mkdir(locked.c_str(), 0755);
  test::write_bytes(locked + "/x.alo", "x");
  ::chmod(locked.c_str(), 0);
  // Root passes permission checks whatever the mode, so the checks run in a child. Each one
  // returns its own number: a result of 3, for example, means the differently cased spelling was
  // found.
  int r = test::run_in_child(
      [&] {
        if (!list_files(locked, "*").empty()) return 1;
        if (file_exists(locked + "/x.alo", FileKind::File)) return 2;
        if (file_exists(d.path() + "/LOCKED/X.ALO", FileKind::File)) return 3;
        if (file_info(locked + "/x.alo")) return 4;
        return 0;
      },
      true);
  EXPECT_EQ(r, 0);
}

}  // namespace
}  // namespace cv
