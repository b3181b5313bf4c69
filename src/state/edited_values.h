// The values of the scenario that a save writes into the option file, as
// one text: what the window compares to tell whether the scenario holds
// edits that are not in the file yet (its modified mark and the questions
// before the scenario is given up).
#pragma once

#include <string>

namespace cv {

struct Scenario;

// Every option value, the period, the region, the source categories, the
// input file lists and the run files, with the flags that decide whether a
// packet is written at all (stage2_active, sources_active, has_sources,
// has_deter). The change flags are left out: a flag set by an OK that
// changed nothing makes no edit. Equal texts mean equal values.
std::string edited_values(const Scenario& s);

}  // namespace cv
