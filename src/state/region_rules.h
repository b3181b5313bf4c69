// The region rules shared by the Region dialog, start-up and the option file
// reader: the state table and the completion of the region entries from the
// county table.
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

}  // namespace cv
