/*
 * Turns typed field texts into numbers and into messages about what is wrong with them.
 * numeric_value reads leniently and is_number_text judges strictly; range_problem asks the strict
 * one first, so that the lenient one does not make a number of a typing error. Years go their own
 * way through a 16-bit whole number. The checks return no value when the text is acceptable.
 */
#include "state/field_values.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "base/text.h"

namespace cv {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The text without the blanks at its ends.
std::string_view strip_blanks(std::string_view t) {
  while (!t.empty() && is_blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && is_blank(t.back())) t.remove_suffix(1);
  return t;
}

}  // namespace

// Drops blanks wherever they stand and ignores what follows the number: "1 2.5" gives 12.5,
// "12abc" gives 12, and a text without leading digits gives 0.
double numeric_value(std::string_view text) {
  std::string t;
  for (char c : text)
    if (!is_blank(c)) t += c;
  size_t i = 0;
  std::string num;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) num += t[i++];
  // Counts the digits on both sides of the point, so ".5" and "5." are numbers and "." is not.
  size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) num += t[i++], ++digits;
  if (i < t.size() && t[i] == '.') {
    num += t[i++];
    while (i < t.size() && is_digit(t[i])) num += t[i++], ++digits;
  }
  if (digits == 0) return 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    size_t j = i + 1;
    // strtod does not know the exponent letter D, so it is rewritten: "1.5D2" becomes "1.5e2" and
    // gives 150. An exponent without digits is left off, and "3e" gives 3.
    std::string exp = "e";
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) exp += t[j++];
    size_t exp_digits = 0;
    while (j < t.size() && is_digit(t[j])) exp += t[j++], ++exp_digits;
    if (exp_digits) num += exp;
  }
  return std::strtod(num.c_str(), nullptr);
}

std::string number_text(double v) {
  std::ostringstream out;
  out.precision(15);
  out << v;
  return out.str();
}

// Blanks are allowed at the ends only, and the number must use up the whole text: "1 2" and "3e"
// fail here although numeric_value reads them.
bool is_number_text(std::string_view text) {
  text = strip_blanks(text);
  size_t i = 0;
  const size_t end = text.size();
  if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < end && is_digit(text[i])) ++i, ++digits;
  if (i < end && text[i] == '.') {
    ++i;
    while (i < end && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < end && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < end && is_digit(text[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == end;
}

std::optional<std::string> range_problem(std::string_view label, std::string_view text, double lo,
                                         double hi) {
  const std::string wanted =
      std::string(label) + " must be a number from " + number_text(lo) + " to " + number_text(hi);
  const std::string_view t = strip_blanks(text);
  if (!t.empty() && !is_number_text(t))
    return wanted + "; \"" + std::string(t) + "\" is not a number.";
  // An empty field counts as 0, so it passes where the range holds 0, as for 0 to 5, and is
  // reported as empty for 6 to 16.
  const double v = t.empty() ? 0 : numeric_value(t);
  if (v >= lo && v <= hi) return std::nullopt;
  if (t.empty()) return wanted + "; the field is empty.";
  return wanted + "; " + std::string(t) + " is outside that range.";
}

std::optional<short> year_value(std::string_view text) {
  std::string t = trim(text);
  while (!t.empty() && is_blank(t.back())) t.pop_back();
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  // Catches an empty text and a sign without digits.
  if (i == t.size()) return std::nullopt;
  long v = 0;
  for (; i < t.size(); ++i) {
    if (!is_digit(t[i])) return std::nullopt;
    v = v * 10 + (t[i] - '0');
    // Tested after each digit, so a long row of digits cannot overflow v. 32768 is let through for
    // the sake of -32768; without the minus sign the test after the loop refuses it.
    if (v > 32768) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < -32768 || v > 32767) return std::nullopt;
  return static_cast<short>(v);
}

bool year_in_range(short y) {
  return 1969 < y && y < 2051;
}

std::optional<std::string> year_problem(std::string_view text) {
  const auto y = year_value(text);
  if (y && year_in_range(*y)) return std::nullopt;
  // A whole number too large for 16 bits is still a number out of range.
  const std::string_view t = strip_blanks(text);
  // "70000" has no year_value but is told that it is out of range, while "1990.5" is told that it
  // is not a year.
  const bool whole_number = is_number_text(t) && t.find_first_of(".eEdD") == std::string_view::npos;
  if (y || whole_number) return std::string(text) + " is outside allowed range 1970-2050";
  if (t.empty()) return std::string("The year is empty: enter a year from 1970 to 2050");
  return std::string(text) + " is not a year: enter a year from 1970 to 2050";
}

// Key, label for the message, lowest and highest value, both bounds allowed.
const std::array<OptionRange, 9> option_ranges = {{
    {"fulrvpstr", "Fuel RVP for gas", 6, 16},
    {"pcoxygenstr", "Oxygen weight %", 0, 5},
    {"so2gasstr", "Gas Sulfur %", 0, 0.5},
    {"so2dieselstr", "Diesel Sulfur %", 0, 0.5},
    {"so2cngstr", "CNG/LPG Sulfur %", 0, 0.5},
    {"mintempstr", "Minimum temp (F)", -40, 120},
    {"maxtempstr", "Maximum temp (F)", -40, 120},
    {"avgtempstr", "Average temp (F)", -40, 120},
    {"stage2str", "Stage II Control %", 0, 100},
}};

// Gives null for a key without a range, such as "altitudestr", so callers must test the result.
// The pointer leads into the constant table and is not to be freed.
const OptionRange* option_range(std::string_view key) {
  for (const OptionRange& r : option_ranges)
    if (key == r.key) return &r;
  return nullptr;
}

}  // namespace cv
