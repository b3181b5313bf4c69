// The allocation and population file lists derived from the chosen region.
#pragma once

namespace cv {

class Host;
struct Scenario;

// Rebuilds alloc_files/pop_files (and their working lists) from the
// committed region and the data directory: the files of the data
// directory's ALLOCATE and POP folders whose names begin with a chosen
// state's abbreviation (or "US" for the nation and the fifty states).
void pop_alloc(Scenario& s, Host& host);

}  // namespace cv
