// The queries of the reports database. A code read from an option file is
// bound to the "?" mark as a value, never put into the text; the queries of
// the Region and Sources dialogs are made from the program's own tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cv {

// The distinct county names of the rows of Counties whose FIPS is the code.
inline constexpr const char* county_lookup_sql =
    "SELECT DISTINCT Counties.COUNTY FROM Counties WHERE Counties.FIPS = ?";

// The code and county name of every row of Counties, in the order the
// table keeps them: a code's repeated rows come more than once, and the
// reader keeps the first (asking for distinct pairs would have the engine
// build and search an index of all of them first).
inline constexpr const char* county_table_sql =
    "SELECT Counties.FIPS, Counties.COUNTY FROM Counties";

// The distinct rows of Equipment Types whose SCC is the code.
inline constexpr const char* scc_lookup_sql =
    "SELECT DISTINCT [Equipment Types].SCC, [Equipment Types].EQUIP, "
    "[Equipment Types].[Engine Type], [Equipment Types].Classification "
    "FROM [Equipment Types] WHERE [Equipment Types].SCC = ?";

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
