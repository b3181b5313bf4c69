#include "platform/fs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/file_chooser.h"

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
