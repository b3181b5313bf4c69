// The region rules shared by the Region dialog and the option file reader:
// the state table, the region validation and the derivation of the
// allocation and population file lists from the chosen region.
#pragma once

#include "state/services.h"

namespace cv {

struct StateRow {
  const char* code;
  const char* statename;
  const char* abbr;
};
extern const StateRow state_rows[51];

void load_state_table(Scenario& s);
// Completes the entries of regions (codes only after a read) from the county
// table and sets regions_work to a copy of regions.
void validate_region(Services& sv);
// Rebuilds alloc_files/pop_files (and their working lists) from the
// committed region and the data directory.
void pop_alloc(Scenario& s, Host& host);

}  // namespace cv
