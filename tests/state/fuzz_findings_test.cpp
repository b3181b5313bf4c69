// Inputs the fuzz targets found to break the option file code, kept as
// regression tests.
#include <gtest/gtest.h>

#include "state/option_files.h"
#include "state/option_writer.h"
#include "state/scenario.h"
#include "state/test_files.h"
#include "support/recording_host.h"
#include "support/round_trip.h"

namespace cv {
namespace {

using test::crlf;

struct UnterminatedCase {
  const char* name;
  std::string templ;
  std::string expected;  // after the first line
};

class UnterminatedTemplatePacket : public ::testing::TestWithParam<UnterminatedCase> {};

// A template that ends inside a packet it copies (a truncated file) had the
// appended /STAGE II/ packet written into that packet: reading the saved
// file back then took "/STAGE II/" for a region level and ended the program
// (option_file_fuzz).
TEST_P(UnterminatedTemplatePacket, IsClosedBeforePacketsAreAppended) {
  test::TempDir dir;
  test::write_file(dir.file("base.opt"), GetParam().templ);
  Scenario s;
  s.opt_dir = s.out_opt_dir = dir.path();
  s.opt_file = "base.opt";
  s.out_opt_file = "out.opt";
  test::RecordingHost host;
  ASSERT_TRUE(write_option_file(s, host).ok);
  std::string out = test::read_file(dir.file("out.opt"));
  EXPECT_EQ(out.substr(out.find("\r\n") + 2), GetParam().expected);
}

const std::string stage2 = crlf({"/STAGE II/", "Control Factor     : 0", "/END/"});

INSTANTIATE_TEST_SUITE_P(
    Fuzz, UnterminatedTemplatePacket,
    ::testing::Values(
        UnterminatedCase{"HeaderOnlyWithoutLineEnd", "/REGION/",
                         crlf({"/REGION/", "/END/"}) + stage2},
        UnterminatedCase{"EntriesWithoutEnd", crlf({"/REGION/", "Region Level       : STATE"}),
                         crlf({"/REGION/", "Region Level       : STATE", "/END/"}) + stage2},
        UnterminatedCase{"LowerCaseIndentedHeader", crlf({"  /options/", "Title 1 : x"}),
                         crlf({"  /options/", "Title 1 : x", "/END/"}) + stage2},
        UnterminatedCase{"TerminatedPacketGetsNoSecondEnd", crlf({"/REGION/", "/END/"}),
                         crlf({"/REGION/", "/END/"}) + stage2},
        UnterminatedCase{"UnknownPacketIsLeftAsItIs", crlf({"/MY NOTES/", "text"}),
                         crlf({"/MY NOTES/", "text"}) + stage2}),
    [](const auto& info) { return info.param.name; });

// A file whose lines end in CR CR LF is told of at each read, naming the
// file read: the read of the saved file gave the message anew with the saved
// file's name and was taken for a new message (option_file_fuzz).
TEST(SavedTwiceFinding, TheNoticeOfCrCrLfLinesNamesEachFileItself) {
  test::TempDir dir;
  std::string text = test::OptionFile().text();
  text.insert(text.find("\r\n") + 2, "notes\r\r\n");
  test::write_file(dir.file("base.opt"), text);
  test::RoundTripResult r =
      test::check_round_trip(dir.path(), "base.opt", false, test::program_lookups);
  EXPECT_TRUE(r.accepted);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].rfind("Lines end in CR CR LF in the file: ", 0), 0u);
  EXPECT_EQ(r.fault, "");
}

}  // namespace
}  // namespace cv
