// The save of an unchanged scenario, made twice: for every option file the
// reader accepts, the second save writes the same bytes as the first (all
// but the stamp on the first line), and the file a save wrote reads back to
// the same scenario with no message the first read did not give. Shared by
// the tests and the option file fuzz target, so it reports in text instead
// of through a test framework.
#pragma once

#include <string>
#include <vector>

namespace cv::test {

class FakeReportsDb;

struct RoundTripResult {
  bool accepted = false;              // the reader took the file whole (no end, no refusal)
  std::string fault;                  // what broke the property; empty when it holds
  std::vector<std::string> messages;  // what the first read told the user
};

using ProgramLookups = void (*)(FakeReportsDb&);

// Reads dir/file (an option file the caller put there) with the host's
// letter case mode, saves it unchanged to dir/saved1.opt, reads that, saves
// what was read to dir/saved2.opt with saved1.opt as the template and
// compares. lookups programs the reports database of every read.
RoundTripResult check_round_trip(const std::string& dir, const std::string& file,
                                 bool case_insensitive, ProgramLookups lookups);

}  // namespace cv::test
