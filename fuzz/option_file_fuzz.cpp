// The option file reader followed by the writer. The input is an option
// file (and, in its last bytes, which packets count as changed, the host's
// letter case mode and what the user answers when asked for another file).
// The reader runs with a scripted host and a recording reports database; a
// fatal format error ends the program through the host, which is an
// expected outcome here (ProcessEnded), as is a HostError the reader passes
// on. Then the writer merges the scenario into a new file with the input as
// template; that must succeed, and the program must be able to read back
// the file it wrote without a fatal error when it accepted the input whole.
// A file it accepted whole is also saved unchanged twice: the second save
// writes the bytes of the first, and each reads back to the same scenario.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "platform/host.h"
#include "state/lookup_queries.h"
#include "state/option_reader.h"
#include "state/option_writer.h"
#include "state/scenario.h"
#include "state/services.h"
#include "support/fake_reports_db.h"
#include "support/fake_shell.h"
#include "support/fuzz_support.h"
#include "support/recording_host.h"
#include "support/round_trip.h"

using cv::fuzz::check;

namespace {

const char* const valid_file =
    "/OPTIONS/\r\nTitle 1            : OTHER\r\n/END/\r\n/PERIOD/\r\n"
    "Period type        : Annual\r\nSummation type     : Typical day\r\n"
    "Year of episode    : 1996\r\nSeason of year     : \r\nMonth of year      : \r\n"
    "Weekday or weekend : Weekday\r\n/END/\r\n/REGION/\r\nRegion Level       : STATE\r\n"
    "Nevada             : 32000\r\n/END/\r\n/ALLOC FILES/\r\n/END/\r\n/POP FILES/\r\n/END/\r\n"
    "/EMFAC FILES/\r\n/END/\r\n/RUNFILES/\r\nMESSAGE            : x.msg\r\n/END/\r\n";

void program_lookups(cv::test::FakeReportsDb& db) {
  cv::test::FakeResult nevada{{"COUNTY"}, {{"The State of Nevada"}}};
  db.on(cv::county_lookup_sql, {"32000"}, nevada);
  db.on(cv::county_lookup_sql, {"32003"}, {{"COUNTY"}, {{"Clark"}}});
  db.on(cv::county_lookup_sql, {"06000"}, {{"COUNTY"}, {{"The State of California"}}});
  db.on(cv::scc_lookup_sql, {"2270002003"},
        {{"SCC", "EQUIP", "Engine Type", "Classification"},
         {{"2270002003", "Pavers", "Diesel", "Construction"}}});
  db.on(cv::scc_lookup_sql, {"2265004010"},
        {{"SCC", "EQUIP", "Engine Type", "Classification"},
         {{"2265004010", "Lawn Mowers", "4-Stroke", "Lawn and Garden"}}});
}

struct Run {
  cv::Scenario s;
  cv::test::RecordingHost host;
  cv::test::FakeReportsDb db;
  cv::test::FakeShell shell;
  cv::Services sv{s, host, db, shell};
  bool refused = false;  // the first read wanted another file

  explicit Run(const std::string& dir) {
    s.model_dir = s.opt_dir = dir;
    program_lookups(db);
  }
  // Reads dir/name; when the reader refuses it and `instead` is given, the
  // user picks that file, which is read in its place (a second refusal and
  // the user gives up). False when the program ended (or a failure escaped).
  bool read(const std::string& name, const std::string& instead = "") {
    s.opt_file = name;
    try {
      refused = cv::read_option_file(sv).another_file_wanted();
      if (refused && !instead.empty()) {
        s.opt_file = instead;
        cv::read_option_file(sv);
      }
      return true;
    } catch (const cv::ProcessEnded&) {
    } catch (const cv::HostError&) {
    }
    return false;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The file a user picks instead of a rejected one.
  cv::fuzz::write_file(cv::fuzz::scratch_dir() + "/valid.opt", valid_file);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const uint16_t flags = in.ConsumeIntegral<uint16_t>();
  const std::string text = in.ConsumeRemainingBytesAsString();
  const std::string& dir = cv::fuzz::scratch_dir();
  cv::fuzz::write_file(dir + "/in.opt", text);

  Run run(dir);
  run.s.case_insensitive_fs = flags & 1;
  const std::string instead = (flags & 2) ? ((flags & 4) ? "valid.opt" : "in.opt") : "";
  // Read to its end: no fatal error and no request for another file.
  const bool first_ok = run.read("in.opt", instead) && !run.refused;

  // Save what was read, with the input (or the file the user picked
  // instead) as the template.
  cv::Scenario& s = run.s;
  s.options_changed = flags & 0x10;
  s.period_changed = flags & 0x20;
  s.region_changed = flags & 0x40;
  s.alloc_changed = flags & 0x80;
  s.pop_changed = flags & 0x100;
  s.growth_changed = flags & 0x200;
  s.emfac_changed = flags & 0x400;
  s.opt_dir = dir;
  if (s.opt_file != "in.opt" && s.opt_file != "valid.opt") s.opt_file = "in.opt";
  s.out_opt_dir = dir;
  s.out_opt_file = "out.opt";
  cv::WriteResult written;
  try {
    written = cv::write_option_file(s, run.host);
  } catch (const cv::ProcessEnded&) {
    check(false, "the writer ended the program");
  }
  check(written.ok, "writing to a healthy disk succeeds");
  const std::string out = cv::fuzz::read_file(dir + "/out.opt");
  check(out.rfind("Written by Calvane interface at ", 0) == 0, "the first line is the stamp");

  // The program reads back what it wrote. When the read of the input
  // stopped early (the program ended) or rejected the file (asked for
  // another one), packets it never reached were copied as they were and
  // may end the program now.
  Run again(dir);
  again.s.case_insensitive_fs = run.s.case_insensitive_fs;
  const bool second_ended = !again.read("out.opt") && again.host.ended_with.has_value();
  // CVGUI_FUZZ_VERBOSE=1 shows what the user was told and keeps out.opt.
  if (std::getenv("CVGUI_FUZZ_VERBOSE")) {
    for (const auto& m : run.host.message_texts())
      std::fprintf(stderr, "first read: %s\n", m.c_str());
    for (const auto& m : again.host.message_texts())
      std::fprintf(stderr, "second read: %s\n", m.c_str());
    std::fprintf(stderr, "first read completed: %d\n", first_ok);
    cv::fuzz::write_file("/tmp/option_file_fuzz.out.opt", out);
  }
  if (first_ok) check(!second_ended, "a file the program wrote ends the program when read");

  // A file read whole, saved unchanged twice: the same bytes, and the same
  // scenario read back without new messages.
  if (first_ok) {
    cv::test::RoundTripResult r =
        cv::test::check_round_trip(dir, "in.opt", run.s.case_insensitive_fs, program_lookups);
    if (!r.fault.empty()) std::fprintf(stderr, "round trip: %s\n", r.fault.c_str());
    check(r.fault.empty(), "an unchanged scenario saved twice changes");
  }
  return 0;
}
