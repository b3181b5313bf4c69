// Replacing a file: the temporary file beside it, the mode, owner and group
// it keeps, symbolic links followed to the file they name, targets that are
// no ordinary file refused, and whatever is put under the temporary name
// left alone.
#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <set>

#include "base/errors.h"
#include "platform/fs.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace cv {
namespace {

namespace fsys = std::filesystem;
using test::read_file;
using test::ScratchDir;
using test::write_file;

// A short write counts as a failure here, so a test never goes on with half its content. The
// assertion leaves put alone, not the test that called it, and needs put to return void.
void put(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Follows symbolic links, so a link reports the mode and inode of the file it names; tests that
// need the link itself call lstat. On failure the test is marked failed and the zeroed struct
// comes back, since a fatal assertion cannot be used in a function that returns a value.
struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// Names directly inside dir, subfolders not entered. A set makes comparisons independent of the
// order in which the folder lists them, and comparing the whole set catches a leftover temporary
// file under whatever name.
std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fsys::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Replaces path by text; returns commit's result.
int replace(const std::string& path, const std::string& text) {
  // Two ways to fail: the constructor throws a HostError when the target is refused, while commit
  // reports its failure as a number. Callers that expect a refusal therefore go through
  // thrown_number instead.
  FileReplacement r(path);
  put(r.fd(), text);
  return r.commit();
}

// The failure number of a HostError thrown by fn, 0 when none is thrown.
template <typename F>
int thrown_number(F fn) {
  // An exception of another type is not caught and fails the test by itself. Since 0 stands for
  // "nothing thrown", expecting a number other than 0 also proves that the call did throw.
  try {
    fn();
  } catch (const HostError& e) {
    return e.number();
  }
  return 0;
}

// ------------------------------------------------------------ temporary files

TEST(TempFile, CreatesNewFilesOnlyTheUserCanReadOpenForWriting) {
  ScratchDir dir;
  TempFile a = create_temp_file(dir.path());
  TempFile b = create_temp_file(dir.path());
  // regex_match must cover the whole name: CV00A3.TMP fits, while cv00a3.tmp or CV00A3.TMP.bak
  // does not.
  const std::regex form("CV[0-9A-F]{4}\\.TMP");
  EXPECT_TRUE(std::regex_match(a.name, form)) << a.name;
  EXPECT_TRUE(std::regex_match(b.name, form)) << b.name;
  EXPECT_NE(a.name, b.name);
  EXPECT_EQ(a.path, dir.file(a.name));
  // Written through the descriptor and read back through the path, which shows that both lead to
  // the same file.
  put(a.fd, "through the descriptor");
  EXPECT_EQ(read_file(a.path), "through the descriptor");
  // 07777 cuts away the file type bits that st_mode also carries, leaving permissions and the
  // set-id and sticky bits to compare.
  EXPECT_EQ(stat_of(b.path).st_mode & 07777, 0600u);
  EXPECT_TRUE(a.still_named());
  ::close(a.fd);
  ::close(b.fd);
}

TEST(TempFile, NeverReusesAName) {
  ScratchDir dir;
  std::set<std::string> names;
  // The files are closed but stay in the folder, so each round meets all the names taken before
  // it. A repeated name would collapse in the set and leave fewer than 50.
  for (int i = 0; i < 50; ++i) {
    TempFile t = create_temp_file(dir.path());
    ::close(t.fd);
    names.insert(t.name);
  }
  EXPECT_EQ(names.size(), 50u);
}

TEST(TempFile, AFolderThatCannotTakeOneGivesTheFailuresNumber) {
  ScratchDir dir;
  write_file(dir.file("plain"), "x");
  // A folder that is missing (ENOENT) and a plain file used as a folder (ENOTDIR) give one number,
  // the same as in the Creating column of the table at the end.
  EXPECT_EQ(thrown_number([&] { create_temp_file(dir.file("nope")); }), err::path_not_found);
  EXPECT_EQ(thrown_number([&] { create_temp_file(dir.file("plain")); }), err::path_not_found);
  const std::string locked = dir.make_dir("locked");
  ::chmod(locked.c_str(), 0555);
  // Root may write into a folder whatever its mode says, so the attempt is made in a child process
  // and the number it caught comes back as the child's result.
  EXPECT_EQ(
      test::run_in_child([&] { return thrown_number([&] { create_temp_file(locked); }); }, true),
      err::permission_denied);
}

TEST(TempFile, ANamePutThereAsALinkIsNeverFollowed) {
  // Every name taken by a link to a file that does not exist: exclusive
  // creation refuses each of them instead of creating the file they name.
  // (65535 links: in memory where the machine has such a folder.)
  std::error_code ec;
  // The error_code overload makes a missing /dev/shm a plain false instead of an exception, and
  // access then tells whether this user may write there.
  ScratchDir dir("cvlinks", fsys::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                                ? "/dev/shm"
                                : "");
  const std::string names = dir.make_dir("names");
  // Numbering starts at 1, so CV0000.TMP stays free. The failure expected below therefore also
  // shows that this name is not handed out: taking it would give 0 from thrown_number.
  for (unsigned n = 1; n <= 0xFFFF; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "CV%04X.TMP", n);
    // Fatal, because one missing link would leave a free name, and the expectation that creation
    // fails would then say nothing about links.
    ASSERT_EQ(::symlink(dir.file("victim").c_str(), (names + "/" + name).c_str()), 0);
  }
  EXPECT_EQ(thrown_number([&] { create_temp_file(names); }), err::path_file_access);
  // Opening a dangling link for creation without O_EXCL would create victim, so its absence is the
  // real proof that no link was followed.
  EXPECT_FALSE(fsys::exists(dir.file("victim")));
  // A single free name is found.
  ::unlink((names + "/CV1234.TMP").c_str());
  // With 65534 names of the range still taken, the search succeeds only if it gets to 1234 from
  // wherever it starts, without giving up early.
  TempFile t = create_temp_file(names);
  EXPECT_EQ(t.name, "CV1234.TMP");
  ::close(t.fd);
  EXPECT_FALSE(fsys::exists(dir.file("victim")));
}

// -------------------------------------------------------------- replacement

class KeptMode : public ::testing::TestWithParam<unsigned> {};

TEST_P(KeptMode, TheNewFileTakesTheModeOfTheOneItReplaces) {
  ScratchDir dir;
  const std::string path = dir.file("run.opt");
  write_file(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), GetParam()), 0);
  // The old file keeps its inode while the new one is written beside it, so the numbers must
  // differ after a rename. Rewriting the old file in place would leave the number unchanged.
  const ino_t before = stat_of(path).st_ino;
  ASSERT_EQ(replace(path, "new"), 0);
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(stat_of(path).st_mode & 07777, GetParam());
  EXPECT_NE(stat_of(path).st_ino, before);  // a new file took its place
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"run.opt"});
}

// 0444 shows that a file nobody may write can still be replaced, as a rename needs write
// permission on the folder and not on the file. 0660 shows that the umask does not cut the kept
// mode: under 022 it would otherwise come out as 0640.
INSTANTIATE_TEST_SUITE_P(Modes, KeptMode, ::testing::Values(0600u, 0640u, 0444u, 0755u, 0660u));

TEST(Replacement, ANewFileGetsTheUsualModeUnderTheUmask) {
  ScratchDir dir;
  // Each round uses a name that does not exist yet, so there is no old mode to keep. 0666 becomes
  // 0644 under 022, 0640 under 027 and 0600 under 077. The names carry the mask in decimal: 022
  // gives new18.opt.
  for (mode_t mask : {022u, 027u, 077u}) {
    const std::string path = dir.file("new" + std::to_string(mask) + ".opt");
    const mode_t old = ::umask(mask);
    // The umask belongs to the whole process. The result is kept and checked after the mask is put
    // back, because a fatal assertion in between would leave the changed mask to later tests.
    int result = replace(path, "new");
    ::umask(old);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(stat_of(path).st_mode & 07777, 0666u & ~mask) << "umask " << mask;
  }
}

TEST(Replacement, OwnerAndGroupAreKeptWhereTheProcessMaySetThem) {
  ScratchDir dir;
  const std::string path = dir.file("run.opt");
  write_file(path, "old");
  uid_t uid = ::getuid();
  gid_t gid = ::getgid();
  if (test::running_as_root()) {
    uid = gid = 65534;  // anybody's file may be given to nobody
  } else {
    // An ordinary user may give a file only to a group they belong to. It has to differ from the
    // effective group, which new files normally get anyway, or the test would pass without the
    // group being kept. If getgroups fails it returns -1, the loop does not run and gid stays the
    // real group.
    gid_t groups[64];
    int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
      if (groups[i] != ::getegid()) gid = groups[i];
    if (gid == ::getegid()) GTEST_SKIP() << "the user belongs to no second group";
  }
  ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(replace(path, "new"), 0);
  EXPECT_EQ(stat_of(path).st_uid, uid);
  EXPECT_EQ(stat_of(path).st_gid, gid);
  EXPECT_EQ(stat_of(path).st_mode & 07777, 0640u);
}

TEST(Replacement, AnOwnerTheProcessMayNotSetKeepsTheMode) {
  if (!test::running_as_root()) GTEST_SKIP() << "needs a file of another user";
  ScratchDir dir;
  const std::string path = dir.file("run.opt");
  write_file(path, "old");
  // The child has to create the temporary file in this folder and rename it there, so the folder
  // must be open to it although the file belongs to root.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);  // root's file, in a folder all may write
  // The replacement has to succeed even though the owner cannot be carried over. Who owns the new
  // file is left unchecked; the content and the mode 0644 are what count.
  int r = test::run_in_child([&] { return replace(path, "new") == 0 ? 0 : 1; }, true);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(stat_of(path).st_mode & 07777, 0644u);
}

struct LinkCase {
  const char* name;
  // Links made in order: {link path, what it points to} relative to the
  // scratch folder's "a" folder; the last link's path is the one replaced.
  std::vector<std::pair<const char*, const char*>> links;
  const char* real;  // the file the chain ends at, relative to the scratch folder
};

// Must stay in the namespace of LinkCase, where GoogleTest finds it by argument-dependent lookup.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << c.name;
}

class LinkFollowed : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkFollowed, TheFileItNamesIsReplacedAndTheLinkStays) {
  ScratchDir dir;
  // The links go into "a" and the real file into "a" or "b/c", so a temporary file made beside the
  // link instead of beside the real file can be told apart.
  dir.make_dir("a");
  dir.make_dir("b/c");
  const std::string real = dir.file(GetParam().real);
  write_file(real, "old");
  ::chmod(real.c_str(), 0640);
  std::string last;
  for (const auto& [link, to] : GetParam().links) {
    last = dir.file(std::string("a/") + link);
    // "@b/c/real.opt" becomes the scratch folder's path plus b/c/real.opt. A target without '@' is
    // stored as it stands and is resolved from the folder the link lies in: "../b/c/real.opt" in
    // "a" leads to b/c/real.opt.
    std::string target = to[0] == '@' ? dir.file(to + 1) : to;  // '@': absolute
    ASSERT_EQ(::symlink(target.c_str(), last.c_str()), 0) << link;
  }
  const auto links_before = entries(dir.file("a"));
  ASSERT_EQ(replace(last, "new"), 0);
  EXPECT_EQ(read_file(real), "new");
  EXPECT_EQ(stat_of(real).st_mode & 07777, 0640u);
  // lstat looks at the link itself; stat_of would follow it and report an ordinary file whether or
  // not the link had survived.
  struct stat st;
  ASSERT_EQ(::lstat(last.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(entries(dir.file("a")), links_before);  // no temporary file left either
  // rfind with position 0 matches at the start of the name only, so this looks for temporary files
  // left beside the real file.
  for (const auto& name : entries(dir.file("b/c")))
    EXPECT_EQ(name.rfind("CV", 0), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkFollowed,
    ::testing::Values(
        LinkCase{"RelativeInTheSameFolder", {{"l.opt", "real.opt"}}, "a/real.opt"},
        LinkCase{"RelativeToAnotherFolder", {{"l.opt", "../b/c/real.opt"}}, "b/c/real.opt"},
        LinkCase{"Absolute", {{"l.opt", "@b/c/real.opt"}}, "b/c/real.opt"},
        LinkCase{"AChainOfLinks",
                 {{"first.opt", "../b/c/real.opt"}, {"l.opt", "first.opt"}},
                 "b/c/real.opt"},
        LinkCase{
            "ALinkInsideAFolderLink", {{"d", "../b"}, {"l.opt", "d/c/real.opt"}}, "b/c/real.opt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Replacement, ALinkToNothingCreatesTheFileItNames) {
  ScratchDir dir;
  ASSERT_EQ(::symlink("made.opt", dir.file("l.opt").c_str()), 0);
  // The link's relative target is taken from the link's own folder and not from the working
  // directory, so made.opt appears beside l.opt.
  ASSERT_EQ(replace(dir.file("l.opt"), "new"), 0);
  EXPECT_EQ(read_file(dir.file("made.opt")), "new");
  EXPECT_EQ(follow_links(dir.file("l.opt")), dir.file("made.opt"));
}

TEST(Replacement, ALoopOfLinksIsRefused) {
  ScratchDir dir;
  ::symlink("b.opt", dir.file("a.opt").c_str());
  ::symlink("a.opt", dir.file("b.opt").c_str());
  // The constructor itself must throw, before there is a descriptor to write to. Which number it
  // gives is left open here.
  EXPECT_NE(thrown_number([&] { FileReplacement r(dir.file("a.opt")); }), 0);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"a.opt", "b.opt"}));
}

TEST(Replacement, ATargetThatIsNoOrdinaryFileIsRefusedAndLeftAsItIs) {
  ScratchDir dir;
  // A plain open of a FIFO waits for its other end, so a target opened before its type is checked
  // could hang this test instead of failing it.
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
  dir.make_dir("folder");
  ::symlink("pipe", dir.file("to-pipe").c_str());
  for (const char* name : {"pipe", "folder", "to-pipe"})
    EXPECT_EQ(thrown_number([&] { FileReplacement r(dir.file(name)); }), err::path_file_access)
        << name;
  EXPECT_EQ(thrown_number([&] { FileReplacement r("/dev/null"); }), err::path_file_access);
  EXPECT_TRUE(fsys::is_fifo(dir.file("pipe")));
  EXPECT_TRUE(fsys::is_directory(dir.file("folder")));
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"folder", "pipe", "to-pipe"}));
}

TEST(Replacement, AReplacementNotCommittedLeavesTheTargetAndNoTemporaryFile) {
  ScratchDir dir;
  write_file(dir.file("run.opt"), "old");
  {
    FileReplacement r(dir.file("run.opt"));
    put(r.fd(), "half a file");
    // run.opt and the temporary file, which lies in the same folder; the end of the block destroys
    // r and must take the temporary file away.
    EXPECT_EQ(entries(dir.path()).size(), 2u);
  }
  EXPECT_EQ(read_file(dir.file("run.opt")), "old");
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"run.opt"});
}

TEST(Replacement, SomethingPutUnderTheTemporaryNameIsNeitherWrittenNorRenamed) {
  // What a racer in a folder others may write to does: the temporary file
  // removed and a link to another file put under its name before the
  // content is written.
  ScratchDir dir;
  write_file(dir.file("run.opt"), "old");
  write_file(dir.file("victim"), "victim's");
  FileReplacement r(dir.file("run.opt"));
  const std::string temp = r.temp_path();
  // The descriptor stays open on the file that has just lost its name. The later put therefore
  // writes to that nameless file, and the link now under temp does not receive the text.
  ASSERT_EQ(::unlink(temp.c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("victim").c_str(), temp.c_str()), 0);
  put(r.fd(), "new");
  EXPECT_EQ(r.commit(), err::path_file_access);
  EXPECT_EQ(read_file(dir.file("victim")), "victim's");
  EXPECT_EQ(read_file(dir.file("run.opt")), "old");
  struct stat st;
  // lstat again: had the link been renamed over run.opt, stat would report the ordinary file
  // victim and hide the damage.
  EXPECT_EQ(::lstat(dir.file("run.opt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_TRUE(fsys::is_symlink(temp));  // not ours to remove
}

TEST(Replacement, ACommitHappensOnce) {
  ScratchDir dir;
  FileReplacement r(dir.file("run.opt"));
  put(r.fd(), "new");
  EXPECT_EQ(r.commit(), 0);
  // A second commit is an error rather than a silent success, and it must leave the file from the
  // first one as it is.
  EXPECT_EQ(r.commit(), err::io_error);
  EXPECT_EQ(read_file(dir.file("run.opt")), "new");
}

TEST(Replacement, ContentOfSeveralMegabytesIsWrittenWhole) {
  // Long enough that the disk is asked to start writing stretches of it
  // while the rest is still written, with a tail shorter than a stretch.
  ScratchDir dir;
  write_file(dir.file("run.opt"), "old");
  std::string text;
  // The limit is 3145728 + 12345 = 3158073 bytes, passed by less than one line. The running number
  // makes a lost, repeated or swapped stretch show in the comparison, and the "\r\n" endings must
  // come back unchanged.
  for (int i = 0; text.size() < (3u << 20) + 12345u; ++i)
    text += "line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(replace_file_contents(dir.file("run.opt"), text), 0);
  EXPECT_EQ(read_file(dir.file("run.opt")), text);
}

// -------------------------------------------------------- same file, errors

TEST(SameFile, OneEntryHoweverItIsSpelled) {
  ScratchDir dir;
  dir.make_dir("sub");
  write_file(dir.file("a.opt"), "a");
  write_file(dir.file("b.opt"), "b");
  ::symlink("a.opt", dir.file("link.opt").c_str());
  ::link(dir.file("a.opt").c_str(), dir.file("hard.opt").c_str());
  ::symlink(dir.path().c_str(), dir.file("sub/up").c_str());
  // Existing files are compared by what they are and not by path text: a detour through "..", a
  // symbolic link and a second hard link all lead to the one file.
  EXPECT_TRUE(same_file(dir.file("a.opt"), dir.file("a.opt")));
  EXPECT_TRUE(same_file(dir.file("a.opt"), dir.file("sub/../a.opt")));
  EXPECT_TRUE(same_file(dir.file("a.opt"), dir.file("link.opt")));
  EXPECT_TRUE(same_file(dir.file("hard.opt"), dir.file("a.opt")));
  EXPECT_FALSE(same_file(dir.file("a.opt"), dir.file("b.opt")));
  // Files not created yet: the same when their folders are.
  EXPECT_TRUE(same_file(dir.file("new.opt"), dir.file("sub/up/new.opt")));
  EXPECT_TRUE(same_file(dir.file("new.opt"), dir.file("./new.opt")));
  // The same last name is not enough when the folders differ, and in the next line a file that
  // exists cannot be the same as one that does not.
  EXPECT_FALSE(same_file(dir.file("new.opt"), dir.file("sub/new.opt")));
  EXPECT_FALSE(same_file(dir.file("new.opt"), dir.file("a.opt")));
}

struct ErrnoCase {
  int errno_value;
  // The numbers expected for the same errno when a file is opened for reading and when it is
  // created.
  int reading, creating;
};

class ErrorNumber : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrorNumber, OneTableForEveryFileOperation) {
  EXPECT_EQ(file_error_number(GetParam().errno_value, FileUse::Reading), GetParam().reading);
  EXPECT_EQ(file_error_number(GetParam().errno_value, FileUse::Creating), GetParam().creating);
}

// ENOENT is the one row where the two uses differ: when reading, the file is missing; when
// creating, it must be the folder.
INSTANTIATE_TEST_SUITE_P(
    Errnos, ErrorNumber,
    ::testing::Values(ErrnoCase{ENOENT, err::file_not_found, err::path_not_found},
                      ErrnoCase{ENOTDIR, err::path_not_found, err::path_not_found},
                      ErrnoCase{ENAMETOOLONG, err::path_not_found, err::path_not_found},
                      ErrnoCase{EACCES, err::permission_denied, err::permission_denied},
                      ErrnoCase{EPERM, err::permission_denied, err::permission_denied},
                      ErrnoCase{EROFS, err::permission_denied, err::permission_denied},
                      ErrnoCase{ETXTBSY, err::permission_denied, err::permission_denied},
                      ErrnoCase{ENOSPC, err::disk_full, err::disk_full},
                      ErrnoCase{EDQUOT, err::disk_full, err::disk_full},
                      ErrnoCase{EFBIG, err::disk_full, err::disk_full},
                      ErrnoCase{EISDIR, err::path_file_access, err::path_file_access},
                      ErrnoCase{ENXIO, err::path_file_access, err::path_file_access},
                      ErrnoCase{EIO, err::io_error, err::io_error},
                      ErrnoCase{ELOOP, err::io_error, err::io_error}));

}  // namespace
}  // namespace cv
