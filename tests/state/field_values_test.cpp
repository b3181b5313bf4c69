// The values typed into the option fields.
#include "state/field_values.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

struct NumberCase {
  const char* text;
  double value;
};

class NumericValueTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumericValueTest, LongestLeadingNumber) {
  // Equality here allows 4 units in the last place, so rounding while scaling by an exponent does
  // not fail a case.
  EXPECT_DOUBLE_EQ(numeric_value(GetParam().text), GetParam().value);
}

// Blanks are skipped even inside a number, so " 1 2" gives 12; D marks an exponent as E does, so
// "1D2" gives 100; an exponent without digits is dropped, so "1e+" gives 1.
INSTANTIATE_TEST_SUITE_P(Texts, NumericValueTest,
                         ::testing::Values(NumberCase{"", 0}, NumberCase{"****", 0},
                                           NumberCase{"abc", 0}, NumberCase{"12abc", 12},
                                           NumberCase{" 1 2", 12}, NumberCase{"-3.5e1x", -35},
                                           NumberCase{"1e", 1}, NumberCase{"1e+", 1},
                                           NumberCase{".", 0}, NumberCase{"+.5", 0.5},
                                           NumberCase{"1D2", 100}, NumberCase{"- 40", -40},
                                           NumberCase{"6.", 6}, NumberCase{"0.5.5", 0.5}));

TEST(NumberText, BoundsAsOrdinaryDecimals) {
  EXPECT_EQ(number_text(6), "6");
  EXPECT_EQ(number_text(0.5), "0.5");
  EXPECT_EQ(number_text(-40), "-40");
  // The final zero is part of the value, so trimming of decimals must not reach it.
  EXPECT_EQ(number_text(120), "120");
}

}  // namespace
}  // namespace cv
