/*
 * Builds the SQL text of the county and equipment lookups, whose Like patterns use # for one digit
 * and brackets for one character from a set or, after !, outside it. Patterns from
 * selection_pattern fit equipment_query, while marine_query writes its own conditions.
 */
#include "state/lookup_queries.h"

namespace cv {

std::string county_query(std::string_view state_code) {
  return std::string("SELECT DISTINCTROW Counties.COUNTY, Counties.FIPS FROM Counties") +
         " WHERE((Counties.FIPS like \"" + std::string(state_code.substr(0, 2)) +
         "###\") AND (Counties.COUNTY not like \"The State*\"));";
}

std::string equipstr(std::string_view code) {
  std::string r(code);
  // Walks back from the end and stops at the first character that is not '0', so "01010" becomes
  // "0101#" and the inner zero stays.
  for (size_t i = r.size(); i > 0 && r[i - 1] == '0'; --i) r[i - 1] = '#';
  return r;
}

std::string selection_pattern(int index, int lseg, int fuel_index, std::string& seg_code) {
  if (lseg >= 0 && lseg <= 10) {
    if (index == 1) seg_code = equipstr(seg_code);
    // The fuel sets the five leading places and the code follows: index 1, fuel 1 and "01000" give
    // "##7##01###".
    switch (fuel_index) {
      case 0: return "##[!8]##" + seg_code;
      case 1: return "##7##" + seg_code;
      case 2: return "##[!7-8]##" + seg_code;
      default: return "";
    }
  }
  // Here the code leads and five places follow; for fuel 0, index 0 asks for the exact ending
  // 00000 and index 1 for any five digits.
  if (lseg == 11 || lseg == 12) {
    switch (fuel_index) {
      case 0: return seg_code + (index == 1 ? "#####" : "00000");
      case 1: return seg_code + (lseg == 11 ? "02015" : "20000");
      case 2: return seg_code + (lseg == 11 ? "0[3-8]015" : "[0-1][0-5]0##");
      default: return "";
    }
  }
  return "";
}

std::string equipment_query(const std::vector<std::string>& patterns) {
  std::string q =
      "SELECT DISTINCTROW SCC,EQUIP,CLASSIFICATION,[Engine Type] from [EQUIPMENT TYPES] WHERE ";
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (i) q += " OR ";
    q += "SCC LIKE \"" + patterns[i] + "\"";
  }
  return q + ";";
}

namespace {

const char* const marine_head =
    "Select DISTINCTROW [Equipment Types].SCC,[Equipment Types].EQUIP,[Equipment "
    "Types].CLASSIFICATION,[Equipment Types].[Engine Type] FROM [Equipment Types] WHERE ((";
const char* const marine_tail = "));";

std::string scc_is(const char* value) {
  return std::string("[Equipment Types].SCC=\"") + value + "\"";
}

// Leaves out the two codes that marine_query selects singly for index 0.
std::string marine_like() {
  return "[Equipment Types].SCC Like \"2282######\" And [Equipment Types].SCC <> "
         "\"2282000000\" And [Equipment Types].SCC <> \"2282020000\"";
}

std::string marine_not_diesel() {
  return marine_like() + " And [Equipment Types].[Engine Type] <> \"Diesel\"";
}

std::string marine_diesel() {
  return marine_like() + " And [Equipment Types].[Engine Type] = \"Diesel\"";
}

}  // namespace

std::string marine_query(int fuel_index, int index) {
  std::string condition;
  switch (fuel_index) {
    case 0: condition = index == 0 ? scc_is("2282000000") : marine_like(); break;
    case 1: condition = index == 0 ? scc_is("2282020000") : marine_diesel(); break;
    // For fuel 2 the index makes no difference.
    case 2: condition = marine_not_diesel(); break;
    default: return "";
  }
  return marine_head + condition + marine_tail;
}

}  // namespace cv
