// Plain rules of the scenario dialogs that need no window: the numeric value
// of an option field, the year check of the Period dialog, the county query
// of the Region dialog and the equipment search patterns and queries of the
// Sources dialog.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

// --- Options
// The number formed by the longest leading numeric part of text, blanks
// skipped wherever they stand, with optional sign, decimal point and
// exponent (E or D). Text without a numeric prefix has the value 0.
double numeric_value(std::string_view text);
// A bound written as an ordinary decimal number: 6, 0.5, -40.
std::string number_text(double v);

// --- Period
// The year typed in the Year field as a 16-bit integer: an optional sign and
// digits, blanks around them allowed. nullopt when the text is not a whole
// number or does not fit 16 bits.
std::optional<short> year_value(std::string_view text);
bool year_in_range(short y);  // 1970 to 2050

// --- Region
// The county rows of one state (code: the state's code, the first two
// characters are used), without the state's own "The State..." row.
std::string county_query(std::string_view state_code);

// --- Sources
// The argument with its trailing run of '0' characters replaced by as many
// '#' characters.
std::string equipstr(std::string_view code);
// The SCC search pattern for segment lseg under fuel_index, for adding
// segments (index 0) or equipment (index 1). Equipment of segments 0 to 10
// turns seg_code into its equipstr form, and that change stays.
std::string selection_pattern(int index, int lseg, int fuel_index, std::string& seg_code);
// The equipment query with one or more SCC patterns joined by OR.
std::string equipment_query(const std::vector<std::string>& patterns);
// The query of the "Marine Rec" segment; empty for the hidden fuel.
std::string marine_query(int fuel_index, int index);

}  // namespace cv
