// Inputs the fuzz targets found to break the platform helpers, kept as
// regression tests.
#include <gtest/gtest.h>

#include "platform/fs.h"

namespace cv {
namespace {

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class WildcardFinding : public ::testing::TestWithParam<WildcardCase> {};

// A '*' in the pattern was taken as a literal when the name held a '*' at
// that place, so "*" did not match "**x" (text_fuzz).
TEST_P(WildcardFinding, StarInNameIsStillMatchedAsWildcard) {
  const auto& c = GetParam();
  EXPECT_EQ(wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Fuzz, WildcardFinding,
    ::testing::Values(WildcardCase{"*", "**x", true}, WildcardCase{"*", "*", true},
                      WildcardCase{"*.alo", "*a.alo", true}, WildcardCase{"a*", "a*b", true},
                      WildcardCase{"*b", "*a", false}, WildcardCase{"?*", "", false}));

}  // namespace
}  // namespace cv
