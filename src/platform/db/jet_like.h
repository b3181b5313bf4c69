// Jet's LIKE patterns: "*" any text, "?" one character, "#" one digit,
// "[...]" one character of a class ("!" first negates it, "a-z" is a
// range, "[]" matches nothing at all), every other character itself. Text
// and pattern are Windows-1252 and compared without regard to case.
#pragma once

#include <bitset>
#include <string_view>
#include <vector>

namespace cv::db {

class JetPattern {
 public:
  // Throws DbError (invalid pattern string) for an unclosed "[" or a
  // range whose ends are in the wrong order.
  explicit JetPattern(std::string_view pattern);
  bool matches(std::string_view text) const;

 private:
  struct Item {
    bool any_text = false;   // "*"
    std::bitset<256> chars;  // for one character: the case-folded bytes it accepts
  };
  void add_class(std::string_view body);
  std::vector<Item> items_;
};

// The text matches the whole pattern.
bool jet_like(std::string_view text, std::string_view pattern);

}  // namespace cv::db
