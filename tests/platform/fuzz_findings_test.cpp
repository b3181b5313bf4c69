// Inputs the fuzz targets found to break the platform helpers, kept as
// regression tests.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>

#include "platform/fs.h"
#include "platform/reports_db.h"
#include "support/child_process.h"
#include "support/hostile_fs.h"
#include "support/scratch_dir.h"

namespace cv {
namespace {

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class WildcardFinding : public ::testing::TestWithParam<WildcardCase> {};

// A '*' in the pattern was taken as a literal when the name held a '*' at
// that place, so "*" did not match "**x" (text_fuzz).
TEST_P(WildcardFinding, StarInNameIsStillMatchedAsWildcard) {
  const auto& c = GetParam();
  EXPECT_EQ(wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Fuzz, WildcardFinding,
    ::testing::Values(WildcardCase{"*", "**x", true}, WildcardCase{"*", "*", true},
                      WildcardCase{"*.alo", "*a.alo", true}, WildcardCase{"a*", "a*b", true},
                      WildcardCase{"*b", "*a", false}, WildcardCase{"?*", "", false}));

// A path text that holds a NUL byte named the file before it, as the system
// reads a name only up to the NUL: ".\0x\\y" was the current folder, kept
// with its backslashes (text_fuzz). Such a text names no file.
class NulInPath : public ::testing::TestWithParam<std::string> {};

TEST_P(NulInPath, NamesNoFile) {
  test::ScratchDir dir;
  test::write_file(dir.file("a.opt"), "x");
  const std::string text = dir.path() + GetParam();
  EXPECT_EQ(native_path(text), std::nullopt);
  EXPECT_FALSE(file_exists(text, FileKind::Directory));
  EXPECT_FALSE(is_directory(text));
  EXPECT_FALSE(file_info(text).has_value());
  // Without the NUL byte the text names its file.
  EXPECT_TRUE(file_exists(dir.path() + "/a.opt", FileKind::File));
}

INSTANTIATE_TEST_SUITE_P(Fuzz, NulInPath,
                         ::testing::Values(std::string("/a.opt\0", 7),
                                           std::string("/a.opt\0.bak", 11),
                                           std::string("/.\0\x0F\\a\\lo", 9),
                                           std::string("\0/a.opt", 7)));

// A reports database that is a truncated copy of a real ACE file once made
// the Jet reader loop for ever in its catalog read, taking memory without
// bound (jet_table_fuzz). The engine now reads the catalog itself; the open
// and a query must end in bounded time and memory, either refused with a
// failure the caller can show or answered from what the file still holds.
// They run in a child with a time limit and, outside AddressSanitizer, a
// memory limit, so a regression fails instead of hanging.
class TruncatedAceFile : public ::testing::TestWithParam<size_t> {};

TEST_P(TruncatedAceFile, EndsInBoundedTimeAndMemory) {
  const std::string original = CVGUI_SHARED_DIR "/testdata/jet/ASampleDatabase.accdb";
  if (!std::filesystem::exists(original)) GTEST_SKIP() << "no Jet test files in " << original;
  test::HostileDir d("truncated_ace");
  const std::string path = d / "reports.mdb";
  test::write_bytes(path, test::read_bytes(original).substr(0, GetParam()));
  auto r = test::run_forked(
      [&](int) {
#if !defined(__SANITIZE_ADDRESS__)
        rlimit rl{1u << 30, 1u << 30};
        ::setrlimit(RLIMIT_DATA, &rl);
#endif
        auto db = make_reports_db();
        try {
          db->open(path);
          db->query("SELECT * FROM [Asset Items]");
        } catch (const DbError&) {
          return 0;  // refused with a failure the caller can show
        }
        return 0;  // answered from what the file still holds
      },
      20);
  EXPECT_EQ(r.status, 0) << (r.status == -2 ? "did not end within 20 s" : "died");
}

INSTANTIATE_TEST_SUITE_P(Fuzz, TruncatedAceFile, ::testing::Values(size_t{434219}, size_t{438272}));

}  // namespace
}  // namespace cv
