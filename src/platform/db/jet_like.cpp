/*
 * Compiles a LIKE pattern into a list of items and runs texts against it. The constructor turns
 * each "*" run into one free-length item and every other element into a set of accepted bytes,
 * with add_class building the sets for brackets. Pattern and text bytes both pass through folded,
 * so case drops out before any comparison.
 */
#include "platform/db/jet_like.h"

#include "base/text.h"
#include "platform/db/db_errors.h"

namespace cv::db {
namespace {

unsigned char folded(char c) {
  // The unsigned result is used as a bitset index; a signed char from 0x80 up would turn into a
  // huge one.
  return static_cast<unsigned char>(cp1252_upper(c));
}

DbError invalid_pattern() {
  return DbError(dberr::invalid_pattern, invalid_pattern_text);
}

}  // namespace

JetPattern::JetPattern(std::string_view p) {
  for (size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '*') {
      // A run such as "a**b" gives three items, not four, as a second "*" would add nothing.
      if (items_.empty() || !items_.back().any_text) items_.push_back(Item{true, {}});
      continue;
    }
    if (c == '[') {
      const size_t close = p.find(']', i + 1);
      if (close == std::string_view::npos) throw invalid_pattern();
      add_class(p.substr(i + 1, close - i - 1));
      i = close;
      continue;
    }
    Item item;
    if (c == '?') {
      item.chars.set();
    } else if (c == '#') {
      for (char d = '0'; d <= '9'; ++d) item.chars.set(static_cast<unsigned char>(d));
    } else {
      item.chars.set(folded(c));
    }
    items_.push_back(item);
  }
}

// One "[...]" class. "-" first (after "!") or last stands for itself.
void JetPattern::add_class(std::string_view body) {
  if (body.empty()) return;  // "[]" is the empty text: it takes no character
  Item item;
  bool negate = false;
  if (body.front() == '!') {
    negate = true;
    body.remove_prefix(1);
  }
  for (size_t i = 0; i < body.size(); ++i) {
    // A range needs a character on both sides of the "-": in "a-" the test 0 + 2 < 2 fails, so
    // both characters are taken singly.
    const bool range = i + 2 < body.size() && body[i + 1] == '-';
    if (!range) {
      item.chars.set(folded(body[i]));
      continue;
    }
    const auto lo = static_cast<unsigned char>(body[i]);
    const auto hi = static_cast<unsigned char>(body[i + 2]);
    if (lo > hi) throw invalid_pattern();
    // The counter is wider than a byte, so a range ending at 0xFF still ends. The ends are
    // compared unfolded, each byte between them is folded.
    for (unsigned b = lo; b <= hi; ++b) item.chars.set(folded(static_cast<char>(b)));
    i += 2;
  }
  // Flipping comes last: "[!a]" sets "A", then clears only "A", and a text "a" is folded to "A"
  // before the test.
  if (negate) item.chars.flip();
  items_.push_back(item);
}

// Greedy matching with a return to the last "*": every other item takes
// exactly one character, so this finds a match whenever one exists.
bool JetPattern::matches(std::string_view text) const {
  size_t t = 0, p = 0;
  size_t star = std::string_view::npos, star_t = 0;
  while (t < text.size()) {
    if (p < items_.size() && items_[p].any_text) {
      star = p++;
      star_t = t;
    } else if (p < items_.size() && items_[p].chars.test(folded(text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // The last "*" takes one more character and the items after it start over. With "*ab" on
      // "aab", "b" fails at the second "a", so matching restarts there and succeeds.
      p = star + 1;
      t = ++star_t;
    } else {
      return false;
    }
  }
  while (p < items_.size() && items_[p].any_text) ++p;
  return p == items_.size();
}

bool jet_like(std::string_view text, std::string_view pattern) {
  return JetPattern(pattern).matches(text);
}

}  // namespace cv::db
