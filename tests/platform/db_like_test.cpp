// Jet's LIKE patterns, as the equipment and county queries use them.
#include <gtest/gtest.h>

#include "platform/db/jet_like.h"
#include "platform/reports_db.h"

namespace cv::db {
namespace {

struct LikeCase {
  const char* pattern;
  const char* text;
  bool match;
};

std::ostream& operator<<(std::ostream& os, const LikeCase& c) {
  return os << '"' << c.text << "\" LIKE \"" << c.pattern << '"';
}

class JetLike : public ::testing::TestWithParam<LikeCase> {};

TEST_P(JetLike, MatchesAsJetDoes) {
  const LikeCase& c = GetParam();
  EXPECT_EQ(jet_like(c.text, c.pattern), c.match);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, JetLike,
    ::testing::Values(
        // "#" is one digit
        LikeCase{"48###", "48201", true}, LikeCase{"48###", "4820", false},
        LikeCase{"48###", "482011", false}, LikeCase{"48###", "48A01", false},
        LikeCase{"#", " ", false},
        // "*" is any text, also none; "?" one character
        LikeCase{"The State*", "The State of Texas", true},
        LikeCase{"The State*", "The State", true}, LikeCase{"The State*", "Harris County", false},
        LikeCase{"*County", "Harris County", true}, LikeCase{"*a*b*", "xxaxxbxx", true},
        LikeCase{"*a*b*", "xxbxxaxx", false}, LikeCase{"a?c", "abc", true},
        LikeCase{"a?c", "ac", false}, LikeCase{"*", "", true}, LikeCase{"", "", true},
        LikeCase{"", "a", false}, LikeCase{"**x", "x", true},
        // without regard to case, also for Windows-1252 letters
        LikeCase{"the state*", "THE STATE OF OHIO", true},
        LikeCase{"m\xE9xico*", "M\xC9XICO D.F.", true}, LikeCase{"[a-c]x", "Bx", true},
        LikeCase{"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", true},  // š œ ž ÿ and Š Œ Ž Ÿ
        LikeCase{"[\xE0-\xE5]", "\xC3", true}, LikeCase{"[!\xC0-\xC5]", "\xE3", false},
        LikeCase{"\xF7", "\xD7", false},                            // ÷ and × are no letters
        LikeCase{"?", "\xE9", true}, LikeCase{"#", "\xB2", false},  // ² is no digit
        // classes: "!" first negates, "-" gives a range
        LikeCase{"##[!8]##02000", "2270002000", true},
        LikeCase{"##[!8]##02000", "2282002000", false},
        LikeCase{"##[!7-8]##02###", "2265002003", true},
        LikeCase{"##[!7-8]##02###", "2270002003", false},
        LikeCase{"##[!7-8]##02###", "2280002003", false},
        LikeCase{"##7##02###", "2270002003", true}, LikeCase{"##7##02###", "2270003003", false},
        LikeCase{"22850[0-1][0-5]0##", "2285005010", true},
        LikeCase{"22850[0-1][0-5]0##", "2285006010", false},
        LikeCase{"228500[3-8]015", "2285004015", true},
        LikeCase{"228500[3-8]015", "2285002015", false}, LikeCase{"[abc]", "b", true},
        LikeCase{"[abc]", "d", false}, LikeCase{"[!abc]", "d", true}, LikeCase{"[!abc]", "", false},
        // "-" first or last stands for itself; "*", "?", "#" and "[" in a class too
        LikeCase{"[-a]", "-", true}, LikeCase{"[a-]", "-", true}, LikeCase{"[!-a]", "-", false},
        LikeCase{"a[*]", "a*", true}, LikeCase{"a[*]", "ab", false}, LikeCase{"[?]", "?", true},
        LikeCase{"[#]", "#", true}, LikeCase{"[#]", "1", false}, LikeCase{"[[]x", "[x", true},
        LikeCase{"x]", "x]", true},
        // "[]" takes no character; "%" and "_" are plain characters here
        LikeCase{"a[]b", "ab", true}, LikeCase{"50%", "50%", true}, LikeCase{"50%", "500", false},
        LikeCase{"a_c", "abc", false}));

TEST(JetLikeErrors, UnclosedClassOrReversedRangeIsAnInvalidPattern) {
  for (const char* pattern : {"ab[c", "[z-a]"}) {
    try {
      jet_like("abc", pattern);
      ADD_FAILURE() << pattern << " was accepted";
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), 93) << pattern;
      EXPECT_EQ(e.text(), "Invalid pattern string");
    }
  }
}

}  // namespace
}  // namespace cv::db
