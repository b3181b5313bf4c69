// The search patterns of the Sources dialog's equipment queries.
#include "state/lookup_queries.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

struct EquipCase {
  const char* in;
  const char* out;
};

class EquipstrTest : public ::testing::TestWithParam<EquipCase> {};

// Only the zeros at the end are replaced, one mark each, so the length stays: 02000 keeps its
// leading zero and becomes 02###, while 00000 has no other digit to stop at and turns into five
// marks.
TEST_P(EquipstrTest, TrailingZerosBecomeDigitMarks) {
  EXPECT_EQ(equipstr(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Codes, EquipstrTest,
                         ::testing::Values(EquipCase{"02000", "02###"}, EquipCase{"10000", "1####"},
                                           EquipCase{"00000", "#####"}, EquipCase{"22850", "2285#"},
                                           EquipCase{"", ""}));

}  // namespace
}  // namespace cv
