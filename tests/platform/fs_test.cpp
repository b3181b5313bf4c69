#include "platform/fs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/file_chooser.h"
#include "platform/file_stamp.h"

namespace cv {
namespace {

namespace fsys = std::filesystem;

class FsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fsys::temp_directory_path() /
           ("cvfs_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fsys::remove_all(root);
    fsys::create_directories(root / "Data" / "ALLOCATE");
    std::ofstream(root / "Data" / "ALLOCATE" / "CA_const.alo") << "x";
    std::ofstream(root / "Data" / "ALLOCATE" / ".hidden.alo") << "x";
    fsys::create_directories(root / "Data" / "ALLOCATE" / "dir.alo");
  }
  void TearDown() override { fsys::remove_all(root); }
  fsys::path root;
};

TEST_F(FsTest, ComponentsInOtherCaseAreResolved) {
  std::string text = root.string() + "/data/allocate/ca_CONST.ALO";
  auto p = native_path(text);
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (root / "Data" / "ALLOCATE" / "CA_const.alo").string());
  EXPECT_TRUE(file_exists(text, FileKind::File));
}

// Components are resolved from the first one not found as spelled; from the
// first one not found in any case on, the path stays as spelled.
TEST_F(FsTest, EachComponentIsResolvedUpToTheFirstOneNotFound) {
  const struct {
    const char* text;
    const char* native;
  } cases[] = {
      {"/data/allocate/", "/Data/ALLOCATE/"},
      {"/Data/allocate/ca_const.alo", "/Data/ALLOCATE/CA_const.alo"},
      {"/Data/ALLOCATE/ca_const.alo", "/Data/ALLOCATE/CA_const.alo"},
      {"/data/nothing/ca_const.alo", "/Data/nothing/ca_const.alo"},
      {"/data/allocate/none.alo", "/Data/ALLOCATE/none.alo"},
      {"/Data/ALLOCATE/../allocate/CA_CONST.alo", "/Data/ALLOCATE/../ALLOCATE/CA_const.alo"},
      {"/data//allocate", "/Data/ALLOCATE"},
      {"/Data/ALLOCATE/CA_const.alo/x", "/Data/ALLOCATE/CA_const.alo/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto p = native_path(root.string() + c.text);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, root.string() + c.native);
  }
}

TEST_F(FsTest, BackslashesAndDriveLettersMapThroughTheDriveSetting) {
  ::setenv("CVGUI_DRIVE_Q", root.string().c_str(), 1);
  EXPECT_TRUE(file_exists("Q:\\DATA\\ALLOCATE\\CA_CONST.ALO", FileKind::File));
  ::unsetenv("CVGUI_DRIVE_Q");
  ::setenv("WINEPREFIX", (root / "nowine").string().c_str(), 1);
  EXPECT_FALSE(native_path("Q:\\DATA").has_value());
  ::unsetenv("WINEPREFIX");
}

TEST_F(FsTest, FileKindsAndListing) {
  std::string dir = root.string() + "/Data/ALLOCATE";
  EXPECT_FALSE(file_exists(dir, FileKind::File));
  EXPECT_TRUE(file_exists(dir, FileKind::Directory));
  auto names = list_files(root.string() + "/data/allocate", "ca*.ALO");
  ASSERT_EQ(names.size(), 1u);  // not the hidden file, not the folder
  EXPECT_EQ(names[0], "CA_const.alo");
}

// Listings come in name order without regard to case (names equal but for
// case in byte order), whatever order the file system keeps them in.
TEST_F(FsTest, ListingsAreSortedByNameWithoutRegardToCase) {
  const fsys::path dir = root / "Data" / "sorted";
  fsys::create_directories(dir);
  for (const char* f : {"b.alo", "c.ALO", "a_x.alo", "B.alo", "A.alo", "ab.alo", "z.txt"})
    std::ofstream(dir / f) << "x";
  EXPECT_EQ(list_files(dir.string(), "*.alo"),
            (std::vector<std::string>{"A.alo", "ab.alo", "a_x.alo", "B.alo", "b.alo", "c.ALO"}));
  EXPECT_EQ(folder_files(dir.string()).back(), "z.txt");
  EXPECT_TRUE(folder_files((root / "nowhere").string()).empty());
}

// A component that names two folders differing only in case resolves to
// the same one every time: the first in byte order.
TEST_F(FsTest, AComponentMatchingSeveralEntriesResolvesToTheFirstInByteOrder) {
  fsys::create_directories(root / "Data" / "allocate");
  fsys::create_directories(root / "Data" / "Allocate");
  auto p = native_path(root.string() + "/data/aLLocate");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (root / "Data" / "ALLOCATE").string());
}

TEST_F(FsTest, PathTextsAreWindows1252AndNativePathsUtf8) {
  // On disk (UTF-8): "Data/ALLOCATE/M\xc3\xa9xico_pop.alo"; as a path text
  // (Windows-1252, any letter case): "...\m\xc9xico_POP.ALO".
  std::ofstream(root / "Data" / "ALLOCATE" / "M\xc3\xa9xico_pop.alo") << "x";
  std::string text = path_text(root.string()) + "\\data\\allocate\\m\xc9xico_POP.ALO";
  auto p = native_path(text);
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (root / "Data" / "ALLOCATE" / "M\xc3\xa9xico_pop.alo").string());
  auto names = list_files(root.string() + "/Data/ALLOCATE", "m*.alo");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], "M\xe9xico_pop.alo");
}

// A file's print tells any change of its bytes, wherever it lies: in the
// first word, past a block of the reads, in the last few bytes, or in the
// length alone; the same bytes give the same print.
TEST_F(FsTest, TheContentPrintTellsEveryChangeOfTheBytes) {
  std::string base(200003, 'a');
  for (size_t i = 0; i < base.size(); ++i) base[i] = static_cast<char>('a' + i * 7 % 26);
  const std::string file = (root / "print.opt").string();
  auto print_of = [&](const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return content_print(file);
  };
  const ContentPrint first = print_of(base);
  ASSERT_TRUE(first.readable);
  EXPECT_EQ(first.size, static_cast<long long>(base.size()));
  EXPECT_EQ(print_of(base), first);
  for (size_t at : {size_t{0}, size_t{7}, size_t{65535}, size_t{65536}, size_t{131075},
                    base.size() - 3, base.size() - 1}) {
    std::string changed = base;
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    EXPECT_NE(print_of(changed), first) << "a change at byte " << at;
  }
  EXPECT_NE(print_of(base + "a"), first);
  EXPECT_NE(print_of(base.substr(1)), first);
  EXPECT_FALSE(content_print((root / "Data").string()).readable);
}

TEST(Wildcard, Matching) {
  EXPECT_TRUE(wildcard_match("CA*.alo", "ca_const.ALO"));
  EXPECT_TRUE(wildcard_match("?A.pop", "CA.pop"));
  EXPECT_FALSE(wildcard_match("CA*.alo", "NV_const.alo"));
  EXPECT_TRUE(wildcard_match("*", ""));
  EXPECT_FALSE(wildcard_match("a?", "a"));
}

TEST(Filter, PairsWithBlanksAroundPatternsDropped) {
  auto f = parse_filter("ALLOC (*.alo) | *.alo |XREF (*.xrf) | *.xrf | All files (*.*) |  *.*");
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].description, "ALLOC (*.alo)");
  EXPECT_EQ(f[0].patterns, std::vector<std::string>{"*.alo"});
  EXPECT_EQ(f[2].patterns, std::vector<std::string>{"*.*"});
}

}  // namespace
}  // namespace cv

namespace cv {
namespace {

// A folder whose name holds a backslash is one folder on this host: a path
// names first what exists as spelled, and only a path that does not has its
// backslashes taken as separators.
class BackslashInName : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fsys::temp_directory_path() / ("cvbs_" + std::to_string(::getpid()));
    fsys::remove_all(root);
    fsys::create_directories(root / "a\\b");
    fsys::create_directories(root / "a" / "b");
    std::ofstream(root / "a\\b" / "s.opt") << "spelled";
    std::ofstream(root / "a" / "b" / "s.opt") << "split";
    std::ofstream(root / "a" / "b" / "only.opt") << "split";
  }
  void TearDown() override { fsys::remove_all(root); }
  std::string at(const std::string& rest) const { return root.string() + "/" + rest; }
  fsys::path root;
};

TEST_F(BackslashInName, APathNamesFirstWhatExistsAsSpelled) {
  const struct {
    const char* text;
    const char* native;
  } cases[] = {
      {"a\\b/s.opt", "a\\b/s.opt"},        // the file exists as spelled
      {"a\\b/new.opt", "a\\b/new.opt"},    // a new file in the folder as spelled
      {"a\\b", "a\\b"},                    // the folder itself
      {"a\\b\\only.opt", "a/b/only.opt"},  // nothing as spelled: separators
      {"a\\b/only.opt", "a/b/only.opt"},   // not in the spelled folder
      {"a/b\\s.opt", "a/b/s.opt"},         // no folder "b\s.opt" anywhere
      {"c\\d/new.opt", "c/d/new.opt"},     // no such folder at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto p = native_path(at(c.text));
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, at(c.native));
  }
}

TEST_F(BackslashInName, ADriveLetterPathAlwaysSplitsAtBackslashes) {
  ::setenv("CVGUI_DRIVE_Q", root.string().c_str(), 1);
  auto p = native_path("Q:\\a\\b\\s.opt");
  ::unsetenv("CVGUI_DRIVE_Q");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, at("a/b/s.opt"));
}

}  // namespace
}  // namespace cv
