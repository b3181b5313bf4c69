// Keyed lists: keys without regard to case, order kept, and copies that are
// lists of their own: a change of one never shows in the other, while both
// hold the same items.
#include "base/keyed_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/text.h"

namespace cv {
namespace {

using List = KeyedList<std::string>;

void add(List& l, const std::string& key) {
  l.add(std::make_shared<std::string>(key + " item"), key);
}

std::vector<std::string> keys(const List& l) {
  std::vector<std::string> out;
  for (const auto& e : l.entries()) out.emplace_back(e.key());
  return out;
}

TEST(KeyedList, KeysCompareWithoutRegardToCaseAndKeepTheirOrder) {
  List l;
  add(l, "b");
  add(l, "A");
  l.insert_at(1, std::make_shared<std::string>("c item"), "c");
  EXPECT_EQ(keys(l), (std::vector<std::string>{"b", "c", "A"}));
  EXPECT_TRUE(l.contains("a"));
  try {
    add(l, "B");
    ADD_FAILURE() << "a key in another case was added again";
  } catch (const HostError& e) {
    EXPECT_EQ(e.number(), err::duplicate_key);
  }
  EXPECT_EQ(l.size(), 3u);
  l.remove_at(0);
  EXPECT_FALSE(l.contains("B"));
  EXPECT_THROW(l.remove_at(5), std::out_of_range);
  EXPECT_EQ(keys(l), (std::vector<std::string>{"c", "A"}));
}

// Keys outlive every move of the entries: the list growing past its room,
// entries inserted before them and removed, a copy changed after its
// original is gone. Long keys and short ones, so that the keys' text fills
// more than one block.
TEST(KeyedList, KeysReadBackAfterTheEntriesMove) {
  std::vector<std::string> expected;
  auto copy = std::make_unique<List>();
  {
    List original;
    for (int i = 0; i < 100; ++i) {
      const std::string key =
          (i % 2 ? "C:\\NONROAD\\DATA\\ALLOCATE\\state" : "s") + std::to_string(i);
      original.insert_at(0, std::make_shared<std::string>(key + " item"), key);
      expected.insert(expected.begin(), key);
    }
    original.remove_at(50);
    expected.erase(expected.begin() + 50);
    *copy = original;
    add(original, "only in the original");
  }
  add(*copy, "z");
  expected.push_back("z");
  EXPECT_EQ(keys(*copy), expected);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(copy->contains(expected[i]));
    EXPECT_EQ(copy->key(i), expected[i]);
  }
  EXPECT_FALSE(copy->contains("only in the original"));
}

// A key is found, and refused again, in any case, whatever its length: keys
// of up to three words of eight bytes and a part, with letters of the code
// page beyond ASCII (é/É, š/Š, ÿ/Ÿ), taken from the start, the middle and
// the end of one long key.
TEST(KeyedList, KeysOfEveryLengthMatchInEveryCase) {
  const std::string lower = "c:\\nonroad\\\xe9\x9a\xff\\data\\allocate\\az_airtr.alo";
  const std::string upper = "C:\\NONROAD\\\xc9\x8a\x9f\\DATA\\ALLOCATE\\AZ_AIRTR.ALO";
  ASSERT_EQ(lower.size(), upper.size());
  for (size_t n = 1; n <= 28; ++n) {
    for (size_t start : {size_t{0}, size_t{9}, lower.size() - n}) {
      const std::string key = lower.substr(start, n), other_case = upper.substr(start, n);
      List l;
      add(l, key);
      EXPECT_TRUE(l.contains(other_case)) << n << " bytes from " << start;
      EXPECT_THROW(add(l, other_case), HostError) << n << " bytes from " << start;
      EXPECT_FALSE(l.contains(other_case + "x"));
    }
  }
}

// Many keys added, inserted and removed in any order, with copies taken
// along the way, against a plain list searched from end to end: each key is
// found in any case while it is in, and never once it is out, and each
// position keeps its key. Keys share long beginnings (as paths do) and many
// collide in the table, so lookups pass over other keys' places, and
// removals move later keys back.
TEST(KeyedList, AgreesWithAPlainListThroughManyChanges) {
  std::mt19937 random(20261226);
  List l;
  std::vector<std::string> plain;
  std::vector<std::pair<List, std::vector<std::string>>> copies;
  const auto in_plain = [&plain](const std::string& key) {
    return std::any_of(plain.begin(), plain.end(),
                       [&key](const std::string& k) { return iequals(k, key); });
  };
  for (int step = 0; step < 4000; ++step) {
    const std::string key = "C:\\NONROAD\\DATA\\ALLOCATE\\" + std::to_string(random() % 600);
    const unsigned what = random() % 10;
    if (what < 5) {
      const size_t pos = random() % (plain.size() + 1);
      if (in_plain(key)) {
        EXPECT_THROW(l.insert_at(pos, std::make_shared<std::string>(key), fold(key)), HostError);
      } else {
        l.insert_at(pos, std::make_shared<std::string>(key), key);
        plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(pos), key);
      }
    } else if (what < 8 && !plain.empty()) {
      const size_t pos = random() % plain.size();
      l.remove_at(pos);
      plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(pos));
    } else if (what == 8 && step % 97 == 0) {
      copies.emplace_back(l, plain);
    } else {
      EXPECT_EQ(l.contains(fold(key)), in_plain(key)) << key;
    }
  }
  copies.emplace_back(l, plain);
  for (const auto& [list, expected] : copies) {
    ASSERT_EQ(keys(list), expected);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_TRUE(list.contains(fold(expected[i])));
      EXPECT_EQ(list[i], expected[i]);
    }
  }
  l.clear();
  EXPECT_FALSE(l.contains(plain.empty() ? "x" : plain[0]));
  add(l, "again");
  EXPECT_EQ(keys(l), (std::vector<std::string>{"again"}));
}

// Every change, made to the copy or to the original, reaches that list only.
struct Change {
  const char* name;
  void (*apply)(List&);
  std::vector<std::string> after;
};

class KeyedListCopy : public ::testing::TestWithParam<Change> {};

TEST_P(KeyedListCopy, AChangeOfOneListNeverShowsInItsCopy) {
  const Change& c = GetParam();
  for (bool change_the_copy : {true, false}) {
    List original;
    add(original, "x");
    add(original, "y");
    List copy = original;
    EXPECT_EQ(copy.ptr(0), original.ptr(0)) << "the copy holds the same items";
    List& changed = change_the_copy ? copy : original;
    const List& kept = change_the_copy ? original : copy;
    c.apply(changed);
    EXPECT_EQ(keys(changed), c.after);
    EXPECT_EQ(keys(kept), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(kept.contains("X"));
    EXPECT_TRUE(kept.contains("Y"));
    EXPECT_EQ(changed.contains("z"), c.after.size() == 3);
    // The kept list takes new keys of its own, the changed list's notwithstanding.
    List again = kept;
    add(again, "w");
    EXPECT_EQ(kept.size(), 2u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeyedListCopy,
    ::testing::Values(Change{"Add", [](List& l) { add(l, "z"); }, {"x", "y", "z"}},
                      Change{"Insert",
                             [](List& l) {
                               l.insert_at(0, std::make_shared<std::string>("z item"), "z");
                             },
                             {"z", "x", "y"}},
                      Change{"Remove", [](List& l) { l.remove_at(0); }, {"y"}},
                      Change{"Clear", [](List& l) { l.clear(); }, {}},
                      Change{"Reserve", [](List& l) { l.reserve(100); }, {"x", "y"}},
                      Change{"Assign", [](List& l) { l = List(); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv
