#include "base/text.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

TEST(Text, CaseMappingFollowsWindows1252) {
  EXPECT_EQ(upper("abc\xe9\xff\x9a"), "ABC\xc9\x9f\x8a");
  EXPECT_EQ(lower("ABC\xc9\x9f\x8a"), "abc\xe9\xff\x9a");
  // Multiplication and division signs have no case.
  EXPECT_EQ(upper("\xf7"), "\xf7");
  EXPECT_EQ(lower("\xd7"), "\xd7");
}

TEST(Text, PacketValueTakesTextAfterFirstColonUpperCasedAndStripped) {
  EXPECT_EQ(packet_value("Title 1            :  My Run: two "), "MY RUN: TWO");
  EXPECT_EQ(packet_value("  no colon here "), "NO COLON HERE");
  EXPECT_EQ(packet_value("label:"), "");
}

struct PathCase {
  const char* path;
  const char* file;
  const char* dir;
};

class PathParts : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathParts, SplitAtLastSeparatorOfEitherKind) {
  EXPECT_EQ(file_part(GetParam().path), GetParam().file);
  EXPECT_EQ(dir_part(GetParam().path), GetParam().dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathParts,
                         ::testing::Values(PathCase{"c:\\model\\run.opt", "run.opt", "c:\\model"},
                                           PathCase{"/home/ann/run.opt", "run.opt", "/home/ann"},
                                           PathCase{"run.opt", "run.opt", ""},
                                           PathCase{"c:\\run.opt", "run.opt", "c:"},
                                           PathCase{"/mixed\\dir/x.msg", "x.msg", "/mixed\\dir"}));

TEST(Text, JoinPathUsesNativeSeparatorOnlyForNativeDirectories) {
  EXPECT_EQ(join_path("/home/ann", "a.opt"), "/home/ann/a.opt");
  EXPECT_EQ(join_path("C:\\MODEL", "a.opt"), "C:\\MODEL\\a.opt");
  EXPECT_EQ(join_path("c:", "a.opt"), "c:\\a.opt");
}

// One rule for every path: no folder is the current folder, and a native
// file at the root lies in "/"; splitting a path and joining its parts
// names it again.
TEST(Text, EveryPathIsBuiltFromOneRule) {
  EXPECT_EQ(join_path("", "a.opt"), "a.opt");
  EXPECT_EQ(join_path("/", "a.opt"), "/a.opt");
  EXPECT_EQ(join_path("C:\\", "a.opt"), "C:\\a.opt");
  EXPECT_EQ(dir_part("/a.opt"), "/");
  EXPECT_EQ(dir_part("\\a.opt"), "");  // a Windows text without a drive is relative
  for (const char* p : {"/a.opt", "/home/ann/a.opt", "a.opt", "c:\\a.opt", "c:\\model\\a.opt",
                        "outputs\\run.msg", "/x\\y/a.opt"})
    EXPECT_EQ(join_path(dir_part(p), file_part(p)), p) << p;
}

TEST(Text, Windows1252RoundTripsThroughUtf8) {
  std::string s = "M\xe9xico D.F. \x80 \x9c";
  EXPECT_EQ(cp1252_to_utf8(s), "M\xc3\xa9xico D.F. \xe2\x82\xac \xc5\x93");
  EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(s)), s);
}

// Every byte comes back as it was, the five the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) as the control characters of their number.
TEST(Text, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(all)), all);
  EXPECT_EQ(cp1252_to_utf8("\x81\x8d\x8f\x90\x9d"), "\u0081\u008d\u008f\u0090\u009d");
  EXPECT_EQ(utf8_to_cp1252("\uFFFD"), "?");
}

TEST(Accelerator, FirstMarkerRemoved) {
  EXPECT_EQ(strip_accelerator("&THC exhaust"), "THC exhaust");
  EXPECT_EQ(strip_accelerator("C&rankcase"), "Crankcase");
  EXPECT_EQ(strip_accelerator("Re&fueling"), "Refueling");
  EXPECT_EQ(strip_accelerator("BSFC"), "BSFC");
}

TEST(Text, ClockTextShowsHoursOnlyFromTheFirstHour) {
  const std::pair<long long, const char*> cases[] = {
      {-5, "0:00"},   {0, "0:00"},     {7, "0:07"},       {59, "0:59"},      {60, "1:00"},
      {754, "12:34"}, {3599, "59:59"}, {3600, "1:00:00"}, {3723, "1:02:03"}, {90061, "25:01:01"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(clock_text(seconds), text) << seconds;
}

}  // namespace
}  // namespace cv
