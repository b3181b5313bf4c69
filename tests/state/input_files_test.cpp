// The existence test and the small text rules of the input-file dialogs.
#include "state/input_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "state/input_file_exists.h"

namespace cv {
namespace {

namespace fs = std::filesystem;

class ExistenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time apart. Tests within one process
    // share the name, so whatever an earlier run left behind is removed before the tree is built.
    root = (fs::temp_directory_path() / ("cvexist_" + std::to_string(::getpid()))).string();
    fs::remove_all(root);
    // A folder with a file's extension: its name matches *.alo, and only its kind rules it out.
    fs::create_directories(root + "/Data/Allocate/folder.alo");
    fs::create_directories(root + "/Data/Empty");
    std::ofstream(root + "/Data/Allocate/ca_const.alo") << "x";
    std::ofstream(root + "/Data/Allocate/CA_POP.ALO") << "x";
    std::ofstream(root + "/Data/Allocate/.hidden.xrf") << "x";
    std::ofstream(root + "/top.alo") << "x";
    fs::create_directories(root + "/Data/Empty/only.dir");
    fs::create_directories(root + "/Data/Plain");
    std::ofstream(root + "/Data/Plain/README") << "x";
    fs::create_directories(root + "/Data/.cache");
    std::ofstream(root + "/Data/.cache/x.alo") << "x";
    // Names on disk are UTF-8: "Donn\u00e9es/Caf\u00e9.alo".
    fs::create_directories(root +
                           "/Data/Donn\xC3\xA9"
                           "es");
    // The literal breaks off after \xA9 because a hex escape takes in every hex digit that
    // follows, and the e of "es" would be one.
    std::ofstream(root +
                  "/Data/Donn\xC3\xA9"
                  "es/Caf\xC3\xA9.alo")
        << "x";
    // One link leads to a folder, one to gone.alo, which is never created, and one to a real file.
    // Making a symbolic link does not need its target to exist.
    fs::create_directory_symlink(root + "/Data/Empty", root + "/Data/Allocate/linked.alo");
    fs::create_symlink(root + "/Data/Allocate/gone.alo", root + "/Data/Allocate/broken.alo");
    fs::create_symlink(root + "/Data/Allocate/ca_const.alo", root + "/Data/Plain/link.alo");
  }
  // remove_all deletes the links themselves and does not follow them. The drive variable belongs
  // to the whole process, so it is taken away here even when the test that set it failed.
  void TearDown() override {
    fs::remove_all(root);
    ::unsetenv("CVGUI_DRIVE_Q");
  }
  std::string root;
};

struct ExistCase {
  const char* path;  // relative to the fixture root
  bool exists;
};

// gtest calls this to show the parameter in its output; without it the struct would be printed as
// raw bytes.
void PrintTo(const ExistCase& c, std::ostream* os) {
  *os << c.path;
}

class ExistenceCases : public ExistenceTest, public ::testing::WithParamInterface<ExistCase> {};

TEST_P(ExistenceCases, DirectorySearchFindsOnlyNormalFiles) {
  EXPECT_EQ(input_file_exists(root + GetParam().path), GetParam().exists) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExistenceCases,
    ::testing::Values(ExistCase{"/Data/Allocate/ca_const.alo", true},
                      ExistCase{"/DATA/ALLOCATE/CA_CONST.ALO", true},   // other letter case
                      ExistCase{"\\data\\allocate\\ca_pop.alo", true},  // backslashes
                      ExistCase{"/Data/Allocate/ca_*.alo", true},       // wildcard
                      ExistCase{"/data/allocate/??_POP.alo", true},
                      ExistCase{"/Data/Allocate/*.xrf", false},  // only a hidden file
                      ExistCase{"/Data/Allocate/.hidden.xrf", false},
                      ExistCase{"/Data/Allocate/folder.alo", false},  // a folder
                      ExistCase{"/Data/Allocate", false}, ExistCase{"/Data/Allocate/", false},
                      ExistCase{"/Data/Empty/*", false},  // folders only
                      ExistCase{"/Data/Allocate/ca_const.al", false},
                      ExistCase{"/Data/Nowhere/ca_const.alo", false}, ExistCase{"/top.alo", true},
                      // "name.*" also finds a file without an extension
                      ExistCase{"/Data/Plain/*.*", true}, ExistCase{"/Data/Plain/readme.*", true},
                      ExistCase{"/Data/Plain/READ*", true}, ExistCase{"/Data/Empty/*.*", false},
                      ExistCase{"/Data/Plain/readme.t*", false},
                      // a hidden folder on the way hides nothing
                      ExistCase{"/Data/.cache/X.ALO", true},
                      // links: to a file found, to a folder or nowhere not
                      ExistCase{"/Data/Plain/link.alo", true},
                      ExistCase{"/Data/Allocate/linked.alo", false},
                      ExistCase{"/Data/Allocate/broken.alo", false},
                      // path texts are Windows-1252: e-acute is one character
                      ExistCase{"/Data/Donn\xE9"
                                "es/Caf\xE9.alo",
                                true},
                      ExistCase{"/DATA/DONN\xC9"
                                "ES/CAF\xC9.ALO",
                                true},
                      ExistCase{"/Data/Donn\xE9"
                                "es/Caf?.alo",
                                true},
                      ExistCase{"/Data/Donn\xE9"
                                "es/Caf??.alo",
                                false},
                      ExistCase{"/Data/Donn\xC3\xA9"
                                "es/Caf\xC3\xA9.alo",
                                false}));

// True does not mean here that a file was found: an empty path passes without one.
TEST_F(ExistenceTest, EmptyPathPasses) {
  EXPECT_TRUE(input_file_exists(""));
}

// CVGUI_DRIVE_Q names the directory that stands for drive Q, so Q:\top.alo becomes top.alo under
// root. The drive letter itself may be in either case.
TEST_F(ExistenceTest, DriveLetterPathsResolveThroughTheDriveMap) {
  ::setenv("CVGUI_DRIVE_Q", root.c_str(), 1);
  EXPECT_TRUE(input_file_exists("Q:\\DATA\\ALLOCATE\\CA_CONST.ALO"));
  EXPECT_TRUE(input_file_exists("q:\\data\\allocate\\*.alo"));
  EXPECT_TRUE(input_file_exists("Q:\\top.alo"));
  EXPECT_FALSE(input_file_exists("Q:\\DATA\\ALLOCATE\\FOLDER.ALO"));
  EXPECT_FALSE(input_file_exists("Q:\\DATA\\ALLOCATE\\NV_CONST.ALO"));
}

TEST_F(ExistenceTest, BareNamesAreSearchedInTheCurrentDirectory) {
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  // The current directory belongs to the whole process. Both answers are stored first and checked
  // only after the old directory is back, so TearDown does not delete the directory the process
  // stands in.
  ASSERT_EQ(::chdir((root + "/Data/Allocate").c_str()), 0);
  bool bare = input_file_exists("CA_CONST.alo");
  bool missing = input_file_exists("nv_const.alo");
  ASSERT_EQ(::chdir(old), 0);
  EXPECT_TRUE(bare);
  EXPECT_FALSE(missing);
}

struct LabelCase {
  const char* path;
  const char* label;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
  *os << c.path;
}

class AllocLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(AllocLabel, FromTheSuffixAfterTheLastFolder) {
  EXPECT_EQ(alloc_descriptor_for(GetParam().path), GetParam().label) << GetParam().path;
}

// Labels are compared in full, spelling and padding included: the colon stands in column 20, and
// the fallback has one more blank after it. A bare ca_const.alo gets the fallback because no
// separator precedes it. The length limit in numbers: abc_holsl.alo has 3 + 1 + 5 + 4 = 13
// characters, abcd_holsl.alo has 14.
INSTANTIATE_TEST_SUITE_P(
    Paths, AllocLabel,
    ::testing::Values(LabelCase{"c:\\data\\allocate\\ca_const.alo", "Contruction empl.  :"},
                      LabelCase{"C:\\DATA\\ALLOCATE\\CA_POP.ALO", "Census population  :"},
                      LabelCase{"c:\\data\\allocate\\ca_farms.alo", "Havested Cropland  :"},
                      LabelCase{"C:\\DATA\\ALLOCATE\\CA_FARMS.ALO", "Havested Cropland  :"},
                      LabelCase{"c:\\data\\allocate\\us_truck.alo", "Trucking Employess :"},
                      LabelCase{"c:\\data\\allocate\\ca_xref.xrf", "Allocation File    : "},
                      LabelCase{"c:\\data\\allocate\\national.alo", "Allocation File    : "},
                      // A name of 13 characters is still examined; a longer one never is.
                      LabelCase{"c:\\d\\abc_holsl.alo", "Wholesale establis.:"},
                      LabelCase{"c:\\d\\abcd_holsl.alo", "Allocation File    : "},
                      // The underscore must follow the separator found.
                      LabelCase{"c:\\data_const.alo", "Allocation File    : "},
                      LabelCase{"ca_const.alo", "Allocation File    : "},
                      // Native paths as this host's chooser returns them.
                      LabelCase{"/home/ann/data/Allocate/ca_water.alo", "Surface water area :"},
                      LabelCase{"", "Allocation File    : "}));

}  // namespace
}  // namespace cv
