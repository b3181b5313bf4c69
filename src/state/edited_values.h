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

// The scenario as it was last read or saved: its values and which change
// flags were set.
struct EditBaseline {
  std::string values;
  unsigned changed_flags = 0;  // bit i: the change flag of packets[i]
};

EditBaseline edit_baseline(const Scenario& s);

// Whether the scenario holds edits a save would write that the baseline
// does not: a change flag set since (its packet will be rewritten from the
// scenario), or values that differ.
bool edited_since(const Scenario& s, const EditBaseline& baseline);

}  // namespace cv
