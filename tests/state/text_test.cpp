/*
 * Checks the text helpers, the keyed list and the scenario tables with literal inputs and expected
 * results. The text tests work on Windows-1252 bytes written as hex escapes, so a result doesn't
 * depend on the encoding of the source. The list tests share allocation items through pointers,
 * which lets a path change after its item was added. Each test builds its own values, so the order
 * of running doesn't matter.
 */
#include "state/text.h"

#include <gtest/gtest.h>

#include "state/keyed_list.h"
#include "state/scenario.h"

namespace cv {
namespace {

TEST(Text, CaseMappingFollowsWindows1252) {
  // The distance between the cases isn't constant: e9 to c9 is 0x20, ff to 9f is 0x60 and 9a to 8a
  // is 0x10, so a single offset for all letters would fail here.
  EXPECT_EQ(upper("abc\xe9\xff\x9a"), "ABC\xc9\x9f\x8a");
  EXPECT_EQ(lower("ABC\xc9\x9f\x8a"), "abc\xe9\xff\x9a");
  // Multiplication and division signs have no case.
  EXPECT_EQ(upper("\xf7"), "\xf7");
  // The two signs lie exactly 0x20 apart, so a plain offset over the letter range would turn one
  // into the other.
  EXPECT_EQ(lower("\xd7"), "\xd7");
}

TEST(Text, PacketValueTakesTextAfterFirstColonUpperCasedAndStripped) {
  // The second colon belongs to the value; a split at the last one would give "TWO".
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
  // A bare drive counts as a native directory though it holds no backslash. This undoes the split
  // of "c:\run.opt" into "c:" and "run.opt" above.
  EXPECT_EQ(join_path("c:", "a.opt"), "c:\\a.opt");
}

TEST(Text, Windows1252RoundTripsThroughUtf8) {
  std::string s = "M\xe9xico D.F. \x80 \x9c";
  EXPECT_EQ(cp1252_to_utf8(s), "M\xc3\xa9xico D.F. \xe2\x82\xac \xc5\x93");
  EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(s)), s);
}

TEST(KeyedListTest, DuplicateKeyIgnoringCaseFailsWith457AndLeavesListUnchanged) {
  AllocList list;
  list.add(std::make_shared<AllocCls>(AllocCls{"a:", "c:\\x\\ca_pop.alo"}), "c:\\x\\ca_pop.alo");
  try {
    list.add(std::make_shared<AllocCls>(AllocCls{"b:", "C:\\X\\CA_POP.ALO"}), "C:\\X\\CA_POP.ALO");
    FAIL() << "duplicate accepted";
  } catch (const HostError& e) {
    EXPECT_EQ(e.number(), 457);
  }
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].descriptor, "a:");
}

TEST(KeyedListTest, CopyAllocListSharesItemsAndStopsAtFirstDuplicate) {
  // A source list can only hold a duplicate allocfile when an item's path was
  // changed after it was added; the copy then stops there.
  AllocList src;
  auto a = std::make_shared<AllocCls>(AllocCls{"a:", "one"});
  auto b = std::make_shared<AllocCls>(AllocCls{"b:", "two"});
  auto c = std::make_shared<AllocCls>(AllocCls{"c:", "three"});
  src.add(a, "one");
  src.add(b, "two");
  src.add(c, "three");
  // The list still holds b under the key "two"; only the item's path now collides with "one" when
  // case is ignored.
  b->allocfile = "ONE";
  AllocList dst;
  dst.add(std::make_shared<AllocCls>(AllocCls{"z:", "old"}), "old");
  copy_alloc_list(src, dst);
  // The old item z is gone, a was copied, b collided with it and c was never reached, which leaves
  // one item. The pointer comparison shows that the item is shared, not cloned.
  ASSERT_EQ(dst.size(), 1u);
  EXPECT_EQ(dst.ptr(0), a);
}

TEST(ScenarioTables, AllocationCategoryEnds) {
  // The numbers 0 and 16 lie just outside the categories 1 to 15 and give a single blank, not an
  // empty text or an error.
  EXPECT_EQ(alloc_label(0), " ");
  EXPECT_EQ(alloc_suffix(16), " ");
  EXPECT_EQ(alloc_label(1), "Contruction empl.  :");
  EXPECT_EQ(alloc_suffix(7), "_pop.alo");
  EXPECT_EQ(alloc_label(15), "Trucking Employess :");
}

TEST(ScenarioTables, EmptyScenarioIsValid) {
  Scenario s;
  EXPECT_TRUE(s.regions.empty());
  EXPECT_EQ(s.sources.size(), 0u);  // upper bound 0: only the spare slot
  EXPECT_EQ(s.growth_files.size(), 0u);
  EXPECT_EQ(s.period_type, 0);
  EXPECT_FALSE(s.options_changed);
}

}  // namespace
}  // namespace cv
