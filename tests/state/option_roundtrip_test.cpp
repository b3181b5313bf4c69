// Generated option files, with unknown packets, free text, mixed line ends
// and headers spelled every way the reader accepts, are read and written
// back. Whatever the writer does not own, or owns but was not told to
// rewrite, must come out byte for byte; what it rewrites must read back to
// the same scenario.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "state/option_files.h"
#include "state/option_reader.h"
#include "state/option_text.h"
#include "state/option_writer.h"
#include "state/region_rules.h"
#include "state/scenario.h"
#include "state/test_files.h"
#include "support/fake_reports_db.h"
#include "support/fake_shell.h"
#include "support/recording_host.h"
#include "support/round_trip.h"

namespace cv {
namespace {

using test::read_file;
using test::ScratchDir;
using test::write_file;

// ------------------------------------------------------------ the generator

struct Segment {
  // Dropped marks the old "Written by" line, which must not reappear in the output. Copied covers
  // free text and unknown packets. For a Packet the kind alone does not settle its fate:
  // expect_merged decides from the name whether to look for the same bytes or for a rewritten
  // block.
  enum Kind { Copied, Dropped, Packet } kind = Copied;
  std::string name;  // the canonical packet name of a known packet
  std::string bytes;
};

// The eleven names are the four in always_rewritten() plus the seven keys of change_flags. A
// packet added here needs a place in one of those two, or expect_merged will expect it to be
// copied.
const char* const known_names[] = {
    "/RUNFILES/",    "/POP FILES/",         "/OPTIONS/",     "/PERIOD/",
    "/REGION/",      "/SOURCE CATEGORY/",   "/ALLOC FILES/", "/GROWTH FILES/",
    "/EMFAC FILES/", "/DETERIORATE FILES/", "/STAGE II/"};

// Everything random comes from the one engine seeded here, so a seed stands for a whole file and
// an added or reordered draw changes the files of all seeds. Each call of file() moves the engine
// on. The standard distributions and std::shuffle may give other results in another standard
// library, so reproduce a failing seed with the same toolchain.
class Generator {
 public:
  // With repeats, a known packet may come a second time, with values of
  // its own (a file put together from two by hand).
  explicit Generator(unsigned seed, bool repeats = false) : rng_(seed), repeats_(repeats) {}

  std::vector<Segment> file() {
    std::vector<Segment> segs;
    if (chance(0.5))
      segs.push_back({Segment::Dropped, "", "Written by Calvane interface at 3/4/1998" + eol()});
    // These seven packets are in every file; the four optional ones below are each added with
    // probability 0.6.
    std::vector<std::string> packets = {"/OPTIONS/",     "/PERIOD/",    "/REGION/",
                                        "/ALLOC FILES/", "/POP FILES/", "/EMFAC FILES/",
                                        "/RUNFILES/"};
    for (const char* optional :
         {"/GROWTH FILES/", "/DETERIORATE FILES/", "/SOURCE CATEGORY/", "/STAGE II/"})
      if (chance(0.6)) packets.push_back(optional);
    // n is taken before anything is appended, so the copies are not copied again and a packet
    // occurs at most twice. Only the name is repeated here; packet() draws new contents for each
    // occurrence.
    if (repeats_)
      for (size_t i = 0, n = packets.size(); i < n; ++i)
        if (chance(0.3)) packets.push_back(packets[i]);
    std::shuffle(packets.begin(), packets.end(), rng_);
    for (const auto& name : packets) {
      while (chance(0.4)) segs.push_back(chance(0.5) ? free_text() : unknown_packet());
      segs.push_back({Segment::Packet, name, packet(name)});
    }
    while (chance(0.5)) segs.push_back(chance(0.5) ? free_text() : unknown_packet());
    // segs cannot be empty, because seven packets were added above. The stripped segment may be a
    // packet, whose end marker then closes the file without a line end, or a single blank line,
    // which becomes an empty segment. expect_merged handles both.
    if (chance(0.3)) strip_last_line_end(segs.back().bytes);
    return segs;
  }

 private:
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  // Both bounds are included.
  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    // v must not be empty, since the range would then be 0 to -1. The result refers into v, and
    // many callers pass a braced temporary, so it has to be used or copied within the same
    // statement.
    return v[static_cast<size_t>(between(0, static_cast<int>(v.size()) - 1))];
  }
  // Drawn anew for each line, so one packet usually mixes both line ends.
  std::string eol() { return chance(0.75) ? "\r\n" : "\n"; }

  std::string random_case(std::string s) {
    for (char& c : s) c = chance(0.5) ? cp1252_lower(c) : cp1252_upper(c);
    return s;
  }

  // Free text that no reader or writer rule takes for a packet header.
  std::string text_line() {
    // The slash makes a packet header possible by chance, which is why the result is checked
    // below. There is no CR or LF in the set, so the result stays a single line, and the bytes
    // above 0x7f exercise text outside ASCII.
    static const std::string alphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 :/*.-\t\xe9\xc4\x80\xff";
    for (;;) {
      std::string line;
      int n = between(0, 40);
      for (int i = 0; i < n; ++i)
        line += alphabet[static_cast<size_t>(between(0, static_cast<int>(alphabet.size()) - 1))];
      // The test is a prefix match on the header_text() form, because a known name followed by
      // other text also counts as a header, as in "/PERIOD/ by hand". A line that matches is
      // thrown away whole and drawn again.
      std::string u = header_text(line);
      bool known = false;
      for (const char* name : known_names) known = known || starts_with(u, name);
      if (!known) return line;
    }
  }

  Segment free_text() {
    Segment s{Segment::Copied, "", ""};
    for (int i = between(1, 3); i > 0; --i) s.bytes += text_line() + eol();
    return s;
  }

  Segment unknown_packet() {
    static const std::vector<std::string> names = {"/NOTES/", "/USER DATA/", " /extra packet/",
                                                   "/OLD RUNS/ kept"};
    Segment s{Segment::Copied, "", pick(names) + eol()};
    // text_line() does not rule out "/END/", which is not in known_names. The "Item " in front
    // keeps a body line from starting with a slash and so from ending the packet early.
    for (int i = between(0, 4); i > 0; --i) s.bytes += "Item " + text_line() + eol();
    s.bytes += std::string(chance(0.5) ? "/END/" : "/end/") + eol();
    return s;
  }

  std::string header(const std::string& name) {
    // Gives headers such as " /pErIoD/ by hand". The segment keeps the canonical name separately,
    // since a rewritten packet must come out under that spelling.
    std::string h = std::string(static_cast<size_t>(between(0, 2)), ' ') + random_case(name);
    if (chance(0.3)) h += " by hand";
    return h + eol();
  }

  std::string end_marker() {
    return std::string(chance(0.7) ? "/END/" : "/End/ of packet") + eol();
  }

  std::string line(const std::string& label, const std::string& value) {
    // With the label padded to 19 characters, the value starts at offset 21. The longest /OPTIONS/
    // labels, such as "Minimum temper. (F)", fill the 19 exactly.
    return pad_right(label, 19) + ": " + value + eol();
  }

  std::string word() {
    // Any of these can land on any option, so "Winter Test" may stand as a sulfur percentage, and
    // RoundTrip still requires a reading without messages. The padded word and the one with a byte
    // above 0x7f test that blanks and code page characters survive.
    static const std::vector<std::string> words = {"Base", "run", "Winter Test", "9.0",    "LOW",
                                                   "high", "60",  " padded ",    "caf\xe9"};
    return pick(words);
  }

  std::string file_name(const std::string& dir) {
    // The mixed letter case matters to expect_same_scenario, which ignores case in paths only when
    // the file system is said to.
    static const std::vector<std::string> names = {"CA_const.alo", "nv.ALO", "Data.dat", "x.emf",
                                                   "NR.grw"};
    return dir + pick(names);
  }

  std::string packet(const std::string& name) {
    std::string body;
    if (name == "/OPTIONS/") {
      for (const char* l :
           {"Title 1", "Title 2", "Fuel RVP for gas", "Oxygen Weight %", "Gas sulfur %",
            "Diesel sulfur %", "CNG/LPG sulfur %", "Minimum temper. (F)", "Maximum temper. (F)",
            "Average temper. (F)", "Altitude of region"})
        body += line(l, word());
    } else if (name == "/PERIOD/") {
      body +=
          line("Period type", random_case(pick<std::string>({"Annual", "Monthly", "Seasonal"})));
      body +=
          line("Summation type", random_case(pick<std::string>({"Typical day", "Period total"})));
      body += line("Year of episode", std::to_string(between(1990, 2030)));
      // Season and month are drawn without regard to the period type, so an annual period may name
      // June and a seasonal one may have an empty season.
      body += line("Season of year", pick<std::string>({"", "Winter", "autumn", "Spring"}));
      body += line("Month of year", pick<std::string>({"", "June", "DECEMBER", "march"}));
      body += line("Weekday or weekend", pick<std::string>({"Weekday", "weekend"}));
    } else if (name == "/REGION/") {
      // The codes below do not depend on this level: a STATE file can list county 06037, and five
      // draws from four codes must repeat one. That is allowed because the checks compare two
      // readings with each other, not a reading with the values generated here.
      body += line(
          "Region Level",
          random_case(pick<std::string>({"STATE", "COUNTY", "50STATE", "US TOTAL", "SUBCOUNTY"})));
      for (int i = between(0, 5); i > 0; --i)
        body += line("Some place", pick<std::string>({"06000", "06037", "32000", "32003"}));
    } else if (name == "/ALLOC FILES/" || name == "/POP FILES/") {
      std::set<std::string> used;
      for (int i = between(0, 4); i > 0; --i) {
        // The countdown is part of the path, so paths within one packet differ even when the file
        // name repeats, as in /data/3/nv.ALO and /data/2/nv.ALO.
        std::string f = "/data/" + std::to_string(i) + "/" + file_name("");
        // Unlike line(), this puts no blank between the colon and the value, so that form is read
        // too.
        if (used.insert(fold(f)).second) body += "Contruction empl.  :" + f + eol();
      }
    } else if (name == "/GROWTH FILES/") {
      for (int i = between(0, 3); i > 0; --i) body += line("Growth FILE", file_name("/g/"));
    } else if (name == "/EMFAC FILES/" || name == "/DETERIORATE FILES/") {
      for (int i = 0; i < pollutant_count; ++i)
        if (chance(0.4)) body += line(pollutant_labels[i], file_name("EmsFac\\"));
    } else if (name == "/RUNFILES/") {
      for (int i = 0; i < run_file_count; ++i) {
        if (!chance(0.7)) continue;
        // The message and output files get a bare name, a relative path with a backslash or an
        // absolute path; the other run files are always under /d/.
        std::string v = i == run_file::message || i == run_file::output_data
                            ? pick<std::string>({"run.msg", "outputs\\Run.out", "/abs/o.out"})
                            : file_name("/d/");
        body += std::string(run_descriptors[i]) + "        : " + v + eol();
      }
    } else if (name == "/STAGE II/") {
      body += line("Control Factor", std::to_string(between(0, 90)));
    } else if (name == "/SOURCE CATEGORY/") {
      for (int i = between(0, 2); i > 0; --i)
        body +=
            std::string(19, ' ') + ":" + pick<std::string>({"2260001010", "2270002003"}) + eol();
    }
    // /REGION/ ends only at a line whose whole value is "/END/".
    std::string end = name == "/REGION/" ? random_case("/END/") + eol() : end_marker();
    return header(name) + body + end;
  }

  // Removes one line end only, of either kind: "a\r\n\r\n" becomes "a\r\n", and "\n" becomes
  // empty.
  static void strip_last_line_end(std::string& bytes) {
    if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  }

  std::mt19937 rng_;
  bool repeats_;
};

std::string join(const std::vector<Segment>& segs) {
  std::string out;
  for (const auto& s : segs) out += s.bytes;
  return out;
}

// ------------------------------------------------------------ the checks

bool always_rewritten(const std::string& name) {
  // These packets have no change flag and are expected as fresh blocks after every save, so their
  // template bytes are never compared.
  return name == "/RUNFILES/" || name == "/SOURCE CATEGORY/" || name == "/DETERIORATE FILES/" ||
         name == "/STAGE II/";
}

// RoundTrip sets one of these flags at a time and expects just that packet, besides the always
// rewritten ones, to change form.
const std::map<std::string, bool Scenario::*> change_flags = {
    {"/OPTIONS/", &Scenario::options_changed},   {"/PERIOD/", &Scenario::period_changed},
    {"/REGION/", &Scenario::region_changed},     {"/ALLOC FILES/", &Scenario::alloc_changed},
    {"/POP FILES/", &Scenario::pop_changed},     {"/GROWTH FILES/", &Scenario::growth_changed},
    {"/EMFAC FILES/", &Scenario::emfac_changed},
};

// Walks the output along the template's segments: copied segments must be
// there byte for byte, rewritten packets as one canonical block.
void expect_merged(const std::vector<Segment>& segs, const std::string& out,
                   const std::string& rewritten_flag_packet) {
  // The writer must put its own stamp on the first line, ended by CR LF whatever the template
  // uses. The walk starts just after it. An ASSERT that fails here leaves only this function; the
  // calling test goes on.
  size_t eol = out.find("\r\n");
  ASSERT_NE(eol, std::string::npos);
  ASSERT_EQ(out.rfind("Written by Calvane interface at ", 0), 0u);
  size_t pos = eol + 2;
  // Tells whether the output before pos ends a line, which decides if an appended /STAGE II/ needs
  // a line end in front of it.
  bool at_line_start = true;
  bool template_has_stage2 = false;
  for (const auto& seg : segs) {
    if (seg.kind == Segment::Dropped) continue;
    if (seg.name == "/STAGE II/") template_has_stage2 = true;
    // An empty rewritten_flag_packet matches no packet, as each one has a name.
    bool rewrite = seg.kind == Segment::Packet &&
                   (always_rewritten(seg.name) || seg.name == rewritten_flag_packet);
    if (!rewrite) {
      // pos never passes the end of out, because it moves only over bytes already matched. If the
      // output is too short, compare() sees fewer bytes and reports a difference.
      ASSERT_EQ(out.compare(pos, seg.bytes.size(), seg.bytes), 0)
          << "segment not copied byte for byte at " << pos << ":\n"
          << seg.bytes;
      pos += seg.bytes.size();
      // An empty segment, left when a final blank line was stripped, adds nothing and so keeps the
      // state of the segment before it.
      if (!seg.bytes.empty()) at_line_start = seg.bytes.back() == '\n';
      continue;
    }
    ASSERT_EQ(out.compare(pos, seg.name.size() + 2, seg.name + "\r\n"), 0)
        << seg.name << " not rewritten at " << pos;
    // The search starts at the header, whose own CR LF can serve as the leading one, so a block
    // without any lines is found too. The marker is 2 + 5 + 2 = 9 characters long. The lines in
    // between are not checked here; expect_same_scenario covers them by reading the output back.
    size_t end = out.find("\r\n/END/\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    pos = end + 9;
    at_line_start = true;
  }
  // A template without /STAGE II/ gets one at the very end with a factor of 0. If the template
  // ended in "/END/" without a line end, the block must begin with CR LF or its header would join
  // that line.
  if (!template_has_stage2) {
    std::string tail = std::string(at_line_start ? "" : "\r\n") +
                       "/STAGE II/\r\nControl Factor     : 0\r\n/END/\r\n";
    ASSERT_EQ(out.compare(pos, tail.size(), tail), 0) << "no /STAGE II/ appended";
    pos += tail.size();
  }
  EXPECT_EQ(pos, out.size()) << "unexpected bytes at the end";
}

// sv refers to the four members declared before it, so it must stay last, and a Reading should not
// be copied or moved. The constructor does the whole read; afterwards the result is in s and any
// complaints are in host.messages.
struct Reading {
  Scenario s;
  test::RecordingHost host;
  test::FakeReportsDb db;
  test::FakeShell shell;
  Services sv{s, host, db, shell};

  Reading(const std::string& dir, const std::string& file, bool case_insensitive) {
    s.opt_dir = dir;
    s.opt_file = file;
    s.model_dir = "/model";
    s.case_insensitive_fs = case_insensitive;
    load_state_table(s);
    test::program_lookups(db);
    read_option_file(sv);
  }
};

// The scenario read back from the output is the one that was written.
void expect_same_scenario(const Scenario& a, const Scenario& b) {
  // Both readings are made with the same case setting, so taking it from a is enough.
  auto path = [&](const std::string& p) { return a.case_insensitive_fs ? fold(p) : p; };
  EXPECT_EQ(a.title1str, b.title1str);
  EXPECT_EQ(a.title2str, b.title2str);
  EXPECT_EQ(a.altitudestr, b.altitudestr);
  EXPECT_EQ(a.avgtempstr, b.avgtempstr);
  EXPECT_EQ(a.period_type, b.period_type);
  EXPECT_EQ(a.sum_type, b.sum_type);
  EXPECT_EQ(a.episode_year, b.episode_year);
  // The season is written only for a seasonal period, the month only for a
  // monthly one.
  if (a.period_type == 2) {
    EXPECT_EQ(a.season_no, b.season_no);
  }
  if (a.period_type == 1) {
    EXPECT_EQ(a.month_no, b.month_no);
  }
  EXPECT_EQ(a.day_type, b.day_type);
  EXPECT_EQ(a.region_level, b.region_level);
  // The sizes are asserted before each element loop, since a shorter b would otherwise be indexed
  // past its end.
  ASSERT_EQ(a.regions.size(), b.regions.size());
  for (size_t i = 0; i < a.regions.size(); ++i) {
    EXPECT_EQ(a.regions[i].code, b.regions[i].code);
    EXPECT_EQ(a.regions[i].county, b.regions[i].county);
    EXPECT_EQ(a.regions[i].isState, b.regions[i].isState);
  }
  for (auto [la, lb] : {std::pair{&a.alloc_files, &b.alloc_files}, {&a.pop_files, &b.pop_files}}) {
    ASSERT_EQ(la->size(), lb->size());
    for (size_t i = 0; i < la->size(); ++i) {
      // Descriptors must match exactly; only the path is compared with case folded.
      EXPECT_EQ((*la)[i].descriptor, (*lb)[i].descriptor);
      EXPECT_EQ(path((*la)[i].allocfile), path((*lb)[i].allocfile));
    }
  }
  ASSERT_EQ(a.growth_files.size(), b.growth_files.size());
  for (size_t i = 0; i < a.growth_files.size(); ++i)
    EXPECT_EQ(path(a.growth_files[i]), path(b.growth_files[i]));
  for (int i = 0; i < pollutant_count; ++i) {
    EXPECT_EQ(path(a.emfac_files[i]), path(b.emfac_files[i]));
    EXPECT_EQ(path(a.deter_files[i]), path(b.deter_files[i]));
  }
  for (int i = 0; i < run_file_count; ++i) EXPECT_EQ(path(a.run_files[i]), path(b.run_files[i]));
  ASSERT_EQ(a.sources.size(), b.sources.size());
  for (size_t i = 0; i < a.sources.size(); ++i) EXPECT_EQ(a.sources[i].scc, b.sources[i].scc);
  EXPECT_EQ(a.sources_active, b.sources_active);
  EXPECT_EQ(a.stage2str, b.stage2str);
}

class RoundTrip : public ::testing::TestWithParam<unsigned> {};

TEST_P(RoundTrip, OnlyOwnedPacketsChange) {
  const unsigned seed = GetParam();
  // Odd seeds ignore letter case in paths and even seeds keep it, so the 200 seeds split evenly.
  const bool case_insensitive = seed % 2 == 1;
  ScratchDir dir;
  std::vector<Segment> segs = Generator(seed).file();
  write_file(dir.file("gen.opt"), join(segs));

  std::vector<std::string> flag_packets = {""};  // every change flag false first
  for (const auto& [name, flag] : change_flags) flag_packets.push_back(name);
  // Eight passes per seed: one with no flag and one for each of the seven flags. Each pass reads
  // gen.opt afresh so that no flag carries over, and writes to another file so that the template
  // stays as generated.
  for (const auto& flagged : flag_packets) {
    SCOPED_TRACE("seed " + std::to_string(seed) +
                 ", rewritten: " + (flagged.empty() ? std::string("none") : flagged));
    Reading first(dir.path(), "gen.opt", case_insensitive);
    ASSERT_TRUE(first.host.messages.empty()) << first.host.messages[0].text;
    // Only the flag is set and no value is changed, so the packet must be written in canonical
    // form and still read back to the same scenario.
    if (!flagged.empty()) first.s.*change_flags.at(flagged) = true;
    first.s.out_opt_dir = dir.path();
    first.s.out_opt_file = "out.opt";
    WriteResult r = write_option_file(first.s, first.host);
    ASSERT_TRUE(r.ok) << r.error_text;

    std::string out = read_file(dir.file("out.opt"));
    expect_merged(segs, out, flagged);
    Reading again(dir.path(), "out.opt", case_insensitive);
    ASSERT_TRUE(again.host.messages.empty()) << again.host.messages[0].text;
    expect_same_scenario(first.s, again.s);
  }
}

// The upper bound is excluded, so the seeds run from 1 to 200.
INSTANTIATE_TEST_SUITE_P(Generated, RoundTrip, ::testing::Range(1u, 201u));

// ------------------------------------------- an unchanged scenario saved twice

struct StableCase {
  std::string name;
  // Called when the test runs, not when the cases are listed, so files are read and generated only
  // for tests that are executed.
  std::function<std::string()> bytes;
  bool must_accept;  // a file the reader is known to take whole
  test::ProgramLookups lookups = test::program_lookups;
};

// The reports database rows of the demo model's states and equipment.
void demo_lookups(test::FakeReportsDb& db) {
  for (const auto& [code, state] :
       {std::pair{"06000", "California"}, {"32000", "Nevada"}, {"48000", "Texas"}})
    db.on(county_lookup_sql, {code}, {{"COUNTY"}, {{std::string("The State of ") + state}}});
  std::ifstream csv(CVGUI_SOURCE_DIR "/demo/reports/equipment-types.csv");
  std::string line;
  std::getline(csv, line);  // SCC,EQUIP,CLASSIFICATION,Engine Type
  while (std::getline(csv, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string v; std::getline(fields, v, ',');) f.push_back(v);
    // Lines without exactly four fields are skipped. The reply lists Engine Type before
    // Classification, the reverse of the CSV, hence f[3] before f[2].
    if (f.size() == 4)
      db.on(scc_lookup_sql, {f[0]},
            {{"SCC", "EQUIP", "Engine Type", "Classification"}, {{f[0], f[1], f[3], f[2]}}});
  }
}

class SavedTwice : public ::testing::TestWithParam<StableCase> {};

TEST_P(SavedTwice, WritesTheSameBytesAndReadsBackTheSame) {
  const std::string bytes = GetParam().bytes();
  for (bool case_insensitive : {false, true}) {
    SCOPED_TRACE(case_insensitive ? "letter case ignored" : "letter case kept");
    ScratchDir dir;
    write_file(dir.file("file.opt"), bytes);
    // A file that is not accepted still passes unless must_accept is set, but a fault fails the
    // test in either case.
    test::RoundTripResult r =
        test::check_round_trip(dir.path(), "file.opt", case_insensitive, GetParam().lookups);
    EXPECT_EQ(r.fault, "");
    if (GetParam().must_accept) {
      EXPECT_TRUE(r.accepted) << (r.messages.empty() ? "" : r.messages[0]);
    }
  }
}

std::string test_name(std::string name) {
  // Google Test wants parameter names made of letters, digits and underscores. The cast is needed
  // because isalnum is undefined for negative char values, which bytes above 0x7f can be. Names
  // must also be unique, and "a-b" and "a.b" both turn into "a_b".
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
      '_');
  return name;
}

// The option files of the repository: the fuzz target's seeds, the demo
// model's file and the reader tests' file.
std::vector<StableCase> repository_files() {
  namespace fs = std::filesystem;
  std::vector<StableCase> cases;
  std::vector<fs::path> paths;
  for (const auto& e : fs::directory_iterator(CVGUI_SOURCE_DIR "/fuzz/corpus/option_file_fuzz"))
    paths.push_back(e.path());
  // Directory order is unspecified; sorting keeps the order of the tests the same from run to run.
  std::sort(paths.begin(), paths.end());
  // Each seed as a file, and as the fuzz target reads it: its last two
  // bytes are the target's flags.
  for (const fs::path& p : paths) {
    const std::string name = "corpus_" + test_name(p.filename().string());
    // The path is captured by value because the lambda runs after this function and its vector are
    // gone.
    cases.push_back({name, [p] { return read_file(p.string()); }, false});
    cases.push_back({name + "_fuzzed",
                     [p] {
                       std::string bytes = read_file(p.string());
                       // Ten bytes give the first eight. For a single byte, size() - 2 would wrap
                       // to a huge count and substr would keep that byte, so short files are
                       // turned into empty ones.
                       return bytes.substr(0, bytes.size() < 2 ? 0 : bytes.size() - 2);
                     },
                     false});
  }
  // The demo file needs its own lookups, with the names of its states and the rows of its
  // equipment.
  cases.push_back({"demo", [] { return read_file(CVGUI_SOURCE_DIR "/demo/model/files/demo.opt"); },
                   true, demo_lookups});
  cases.push_back({"reader_test_file", [] { return test::OptionFile().text(); }, true});
  return cases;
}

std::vector<StableCase> generated_files() {
  std::vector<StableCase> cases;
  // Repeats are on here, unlike in RoundTrip, whose walk expects a single occurrence of each
  // packet. Seed 5 here is therefore not necessarily the same file as seed 5 there.
  for (unsigned seed = 1; seed <= 100; ++seed)
    cases.push_back({"seed" + std::to_string(seed),
                     [seed] { return join(Generator(seed, true).file()); }, true});
  return cases;
}

auto case_name = [](const auto& info) { return info.param.name; };
INSTANTIATE_TEST_SUITE_P(Repository, SavedTwice, ::testing::ValuesIn(repository_files()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Generated, SavedTwice, ::testing::ValuesIn(generated_files()), case_name);

}  // namespace
}  // namespace cv
