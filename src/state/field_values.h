// The values typed into the scenario dialogs' fields: the numeric value of
// an option field and the year of the Period dialog.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace cv {

// The number formed by the longest leading numeric part of text, blanks
// skipped wherever they stand, with optional sign, decimal point and
// exponent (E or D). Text without a numeric prefix has the value 0.
double numeric_value(std::string_view text);
// A bound written as an ordinary decimal number: 6, 0.5, -40.
std::string number_text(double v);

// The year typed in the Year field as a 16-bit integer: an optional sign and
// digits, blanks around them allowed. nullopt when the text is not a whole
// number or does not fit 16 bits.
std::optional<short> year_value(std::string_view text);
bool year_in_range(short y);  // 1970 to 2050

// The inclusive range the Options dialog holds each numeric option value
// to, under the scenario's name for the value.
struct OptionRange {
  const char* key;  // "fulrvpstr", ...
  double low, high;
};
extern const std::array<OptionRange, 9> option_ranges;

}  // namespace cv
