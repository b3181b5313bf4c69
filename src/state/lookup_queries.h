// The single-code lookups of the reports database. The code read from an
// option file is bound to the "?" mark as a value, never put into the text.
#pragma once

namespace cv {

// The distinct county names of the rows of Counties whose FIPS is the code.
inline constexpr const char* county_lookup_sql =
    "SELECT DISTINCT Counties.COUNTY FROM Counties WHERE Counties.FIPS = ?";

// The distinct rows of Equipment Types whose SCC is the code.
inline constexpr const char* scc_lookup_sql =
    "SELECT DISTINCT [Equipment Types].SCC, [Equipment Types].EQUIP, "
    "[Equipment Types].[Engine Type], [Equipment Types].Classification "
    "FROM [Equipment Types] WHERE [Equipment Types].SCC = ?";

}  // namespace cv
