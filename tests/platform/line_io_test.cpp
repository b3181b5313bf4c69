// The option file line reader: lines with their line ends as read, and the
// limits that keep a hostile file from taking memory or time without end.
#include "platform/line_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/file_stamp.h"
#include "support/scratch_dir.h"

namespace cv {
namespace {

using test::ScratchDir;
using test::write_file;

std::vector<std::string> raw_lines(LineReader& in) {
  std::vector<std::string> lines;
  while (in.next()) lines.emplace_back(in.raw());
  return lines;
}

// The failure's number and text of f, or {0, ""}.
template <class F>
std::pair<int, std::string> failure_of(F&& f) {
  try {
    f();
  } catch (const HostError& e) {
    return {e.number(), e.text()};
  }
  return {0, ""};
}

TEST(LineReader, HandsOutEveryLineWithItsLineEndAsRead) {
  ScratchDir dir;
  write_file(dir.file("a.opt"), "one\r\ntwo\n\r\nthree\r\r\nlast");
  LineReader in;
  ASSERT_EQ(in.open(dir.file("a.opt")), 0);
  EXPECT_EQ(raw_lines(in),
            (std::vector<std::string>{"one\r\n", "two\n", "\r\n", "three\r\r\n", "last"}));
}

TEST(LineReader, ALineUpToTheLimitIsReadAndALongerOneRefused) {
  ScratchDir dir;
  const ReadLimits limits{.line_bytes = 100, .file_bytes = 1 << 20};
  write_file(dir.file("a.opt"), std::string(98, 'x') + "\r\n" + std::string(99, 'y') + "\r\nz\r\n");
  LineReader in(limits);
  ASSERT_EQ(in.open(dir.file("a.opt")), 0);
  ASSERT_TRUE(in.next());
  EXPECT_EQ(in.text(), std::string(98, 'x'));
  auto failure = failure_of([&] { in.next(); });
  EXPECT_EQ(failure.first, err::out_of_string_space);
  EXPECT_EQ(failure.second,
            "A line is longer than 100 bytes, the most an option file line may hold");
  // Nothing after the refused line is taken for a line of its own.
  EXPECT_EQ(failure_of([&] { in.next(); }).first, err::out_of_string_space);
}

TEST(LineReader, AFileLargerThanTheLimitIsRefusedAtItsFirstLine) {
  ScratchDir dir;
  const std::string path = dir.file("big.opt");
  write_file(path, "/OPTIONS/\r\n");
  // 300 MB without taking the disk: a hole after the first line.
  ASSERT_EQ(::truncate(path.c_str(), 300LL << 20), 0);
  LineReader in;
  ASSERT_EQ(in.open(path), 0);
  auto failure = failure_of([&] { in.next(); });
  EXPECT_EQ(failure.first, err::out_of_memory);
  EXPECT_EQ(failure.second, "The file is larger than 256 MB, the most an option file may hold");
}

// A file of /proc says it is empty and never ends: the reading stops at the
// file limit.
TEST(LineReader, AFileThatNeverEndsIsRefusedAtTheLimit) {
  const char* endless = "/proc/self/pagemap";
  LineReader in({.line_bytes = 8 << 20, .file_bytes = 1 << 20});
  if (in.open(endless) != 0) GTEST_SKIP() << endless << " cannot be read here";
  auto failure = failure_of([&] {
    while (in.next()) {
    }
  });
  EXPECT_EQ(failure.first, err::out_of_memory);
}

TEST(LineReader, AnythingButAnOrdinaryFileIsRefusedAtOnce) {
  ScratchDir dir;
  const std::string pipe = dir.file("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  for (const std::string& path : {pipe, dir.path(), std::string("/dev/zero")}) {
    LineReader in;
    EXPECT_EQ(in.open(path), err::path_file_access) << path;
  }
}

// A file read to its end is printed as content_print prints it, whatever
// its size and however its lines fall on the reader's blocks; a file not
// read to its end, or refused, has no print.
TEST(LineReader, AFileReadWholeHasThePrintOfItsBytes) {
  ScratchDir dir;
  std::string many_lines;
  for (int i = 0; i < 20000; ++i) many_lines += "06037 line " + std::to_string(i) + "\r\n";
  const std::vector<std::pair<const char*, std::string>> files = {
      {"empty", ""},
      {"no line end", "last"},
      {"odd size", "one\r\ntwo\n\r\nthree\r\r\nlast"},
      {"many blocks", many_lines},
      {"a line across blocks", std::string(70000, 'x') + "\r\n" + std::string(9, 'y')},
  };
  for (const auto& [name, bytes] : files) {
    write_file(dir.file("a.opt"), bytes);
    LineReader in;
    ASSERT_EQ(in.open(dir.file("a.opt")), 0);
    EXPECT_FALSE(in.whole_print()) << name;
    raw_lines(in);
    in.close();
    ASSERT_TRUE(in.whole_print()) << name;
    EXPECT_EQ(*in.whole_print(), content_print(dir.file("a.opt"))) << name;
    EXPECT_EQ(in.whole_print()->size, static_cast<long long>(bytes.size())) << name;
  }

  LineReader part;
  ASSERT_EQ(part.open(dir.file("a.opt")), 0);
  ASSERT_TRUE(part.next());
  EXPECT_FALSE(part.whole_print()) << "read in part";

  write_file(dir.file("b.opt"), std::string(200, 'x'));
  LineReader refused(ReadLimits{.line_bytes = 100, .file_bytes = 1 << 20});
  ASSERT_EQ(refused.open(dir.file("b.opt")), 0);
  EXPECT_NE(failure_of([&] { raw_lines(refused); }).first, 0);
  EXPECT_FALSE(refused.whole_print()) << "refused";
}

}  // namespace
}  // namespace cv
