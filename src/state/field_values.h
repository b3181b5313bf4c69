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
// Whether the whole text, blanks around it aside, is one number: optional
// sign, digits with an optional decimal point, optional exponent (E or D).
bool is_number_text(std::string_view text);
// What is wrong with an option field's text for the range lo to hi, as a
// message naming the field by its label; nullopt when the text passes. The
// empty text has the value 0; any other text must be a number as a whole,
// so "****" or "12abc" never passes.
std::optional<std::string> range_problem(std::string_view label, std::string_view text, double lo,
                                         double hi);

// The year typed in the Year field as a 16-bit integer: an optional sign and
// digits, blanks around them allowed. nullopt when the text is not a whole
// number or does not fit 16 bits.
std::optional<short> year_value(std::string_view text);
bool year_in_range(short y);  // 1970 to 2050
// What is wrong with the text of the Year field, as a message; nullopt when
// it is a year from 1970 to 2050.
std::optional<std::string> year_problem(std::string_view text);

// The inclusive range each numeric option value is held to, under the
// scenario's name for the value and the caption of its field in the Options
// dialog (which messages name it by): the dialog and cv-opt check by it.
struct OptionRange {
  const char* key;    // "fulrvpstr", ...
  const char* label;  // "Fuel RVP for gas", ...
  double low, high;
};
extern const std::array<OptionRange, 9> option_ranges;
// The range of the value key; nullptr for a key without one.
const OptionRange* option_range(std::string_view key);

}  // namespace cv
