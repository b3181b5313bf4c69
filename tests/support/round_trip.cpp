#include "support/round_trip.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "state/edited_values.h"
#include "state/option_reader.h"
#include "state/option_writer.h"
#include "state/region_rules.h"
#include "state/scenario.h"
#include "state/services.h"
#include "support/fake_reports_db.h"
#include "support/fake_shell.h"
#include "support/recording_host.h"

namespace cv::test {
namespace {

struct Reading {
  Scenario s;
  RecordingHost host;
  FakeReportsDb db;
  FakeShell shell;
  Services sv{s, host, db, shell};
  bool accepted = false;

  Reading(const std::string& dir, const std::string& file, bool case_insensitive,
          ProgramLookups lookups) {
    s.opt_dir = s.out_opt_dir = dir;
    s.opt_file = file;
    s.model_dir = dir;
    s.case_insensitive_fs = case_insensitive;
    load_state_table(s);
    lookups(db);
    try {
      accepted = read_option_file(sv).result == ReadResult::read;
    } catch (const ProcessEnded&) {
    } catch (const HostError&) {
    }
  }

  // Saves the scenario as read, with the file read as the template.
  std::string save(const std::string& out_file) {
    s.out_opt_dir = s.opt_dir;
    s.out_opt_file = out_file;
    try {
      WriteResult r = write_option_file(s, host);
      if (!r.ok) return "the save of " + out_file + " failed: " + r.error_text;
    } catch (const ProcessEnded&) {
      return "the save of " + out_file + " ended the program";
    }
    return "";
  }
};

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A saved file without its first line, the stamp of the save's time.
std::string after_stamp(const std::string& bytes) {
  size_t eol = bytes.find('\n');
  return eol == std::string::npos ? std::string() : bytes.substr(eol + 1);
}

// Puts the scenario in the form its save writes, for the comparison with
// the one read back: an inactive Stage II is written as a factor of 0 (a
// file without /STAGE II/ gets one at every save), and a host that ignores
// letter case reads file names in capitals and writes them in small
// letters, which names the same files there.
void as_written(Scenario& s) {
  if (!s.stage2_active) {
    s.stage2_active = true;
    s.stage2str = no_stage2_control;
  }
  if (!s.case_insensitive_fs) return;
  auto fold_all = [](auto& names) {
    for (std::string& n : names) n = fold(n);
  };
  for (AllocList* l : {&s.alloc_files, &s.pop_files})
    for (size_t i = 0; i < l->size(); ++i) (*l)[i].allocfile = fold((*l)[i].allocfile);
  fold_all(s.growth_files);
  fold_all(s.emfac_files);
  fold_all(s.deter_files);
  fold_all(s.run_files);
}

// The first value two scenarios hold differently, for the report.
std::string first_difference(const std::string& a, const std::string& b) {
  size_t begin = 0, field = 0;
  for (;; ++field) {
    size_t ea = a.find('\x1F', begin), eb = b.find('\x1F', begin);
    std::string va = a.substr(begin, ea == std::string::npos ? ea : ea - begin);
    std::string vb = b.substr(begin, eb == std::string::npos ? eb : eb - begin);
    if (va != vb || ea == std::string::npos)
      return "value " + std::to_string(field) + " \"" + va + "\" reads back as \"" + vb + "\"";
    begin = ea + 1;
  }
}

// The messages of a read with the name of the file read (its path first)
// put as FILE, since the two reads name two files.
std::vector<std::string> messages_of(const Reading& r) {
  const std::string path = r.s.opt_dir + "/" + r.s.opt_file;
  std::vector<std::string> texts = r.host.message_texts();
  for (std::string& t : texts)
    for (const std::string& name : {path, r.s.opt_file})
      for (size_t at; (at = t.find(name)) != std::string::npos;) t.replace(at, name.size(), "FILE");
  return texts;
}

std::string first_new_message(const Reading& before, const Reading& after) {
  std::vector<std::string> known = messages_of(before);
  for (const std::string& m : messages_of(after))
    if (std::find(known.begin(), known.end(), m) == known.end()) return m;
  return "";
}

RoundTripResult fault(RoundTripResult r, std::string what) {
  r.fault = std::move(what);
  return r;
}

}  // namespace

RoundTripResult check_round_trip(const std::string& dir, const std::string& file,
                                 bool case_insensitive, ProgramLookups lookups) {
  RoundTripResult result;
  Reading first(dir, file, case_insensitive, lookups);
  result.accepted = first.accepted;
  result.messages = first.host.message_texts();
  if (!first.accepted) return result;
  if (std::string f = first.save("saved1.opt"); !f.empty()) return fault(result, f);

  Reading second(dir, "saved1.opt", case_insensitive, lookups);
  if (!second.accepted) return fault(result, "the saved file is not read back whole");
  if (std::string m = first_new_message(first, second); !m.empty())
    return fault(result, "reading the saved file gives a new message: " + m);
  if (std::string f = second.save("saved2.opt"); !f.empty()) return fault(result, f);
  as_written(first.s);
  as_written(second.s);
  if (std::string a = edited_values(first.s), b = edited_values(second.s); a != b)
    return fault(result,
                 "the saved file reads back to another scenario: " + first_difference(a, b));

  const std::string once = after_stamp(read_bytes(dir + "/saved1.opt"));
  const std::string twice = after_stamp(read_bytes(dir + "/saved2.opt"));
  if (once != twice) {
    auto at = std::mismatch(once.begin(), once.end(), twice.begin(), twice.end()).first;
    return fault(result, "the second save differs from the first " +
                             std::to_string(at - once.begin()) + " bytes after the first line");
  }
  return result;
}

}  // namespace cv::test
