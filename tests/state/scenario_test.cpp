#include "state/scenario.h"

#include <gtest/gtest.h>

#include "base/keyed_list.h"

namespace cv {
namespace {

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
  b->allocfile = "ONE";
  AllocList dst;
  dst.add(std::make_shared<AllocCls>(AllocCls{"z:", "old"}), "old");
  copy_alloc_list(src, dst);
  ASSERT_EQ(dst.size(), 1u);
  EXPECT_EQ(dst.ptr(0), a);
}

TEST(ScenarioTables, AllocationCategoryEnds) {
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
