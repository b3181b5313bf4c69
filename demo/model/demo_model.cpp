// demo_model: a stand-in for the core model, for demonstrations and tests
// of the front-end. It is NOT the emissions model and its numbers mean
// nothing: it reads the option file named by its one argument, checks which
// input files it names exist, and writes a run log to the MESSAGE file and
// made-up but repeatable emission rows to the OUTPUT DATA file of the
// option file's /RUNFILES/ packet. It takes a moment (2 s, or
// CV_DEMO_MODEL_SECONDS) so that a waiting front-end can be watched.
//
// Paths in the option file may use '\' or '/' as separator; relative ones
// are taken from the working directory. Drive letters are not understood.
//
// Exit status: 0 after a complete run, 1 when it cannot run (the reason on
// standard error and, when it could be opened, in the message file).

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both result files are opened in binary mode, so this pair reaches the disk unchanged whatever
// the platform's own line ending is.
const char* const nl = "\r\n";

// Changes only ASCII a to z, whatever the locale; other bytes, such as accented letters in a
// title, pass through untouched.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  // Without this return a blank string would reach substr with a start of npos, which throws
  // std::out_of_range.
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Cuts at the first colon only, so later colons stay in the value: "MESSAGE : C:\run.msg" gives
// "C:\run.msg". A line with no colon is taken whole as the value.
std::string after_colon(const std::string& line) {
  size_t c = line.find(':');
  return trim(c == std::string::npos ? line : line.substr(c + 1));
}

// One section of the option file. The name is held in upper case without its slashes; the lines
// keep their order and their blanks, because other code reads them by position and by column.
struct Packet {
  std::string name;  // "OPTIONS", "RUNFILES", ...
  std::vector<std::string> lines;
};

// Splits the option file into its packets; lines between packets are
// ignored. A packet without "/END/" runs to the end of the file.
std::vector<Packet> read_packets(std::istream& in) {
  std::vector<Packet> packets;
  std::string line;
  // Points into the vector, which a push_back may move. That does no harm here because a packet is
  // added only while this is null, and it is set again right after.
  Packet* open = nullptr;
  while (std::getline(in, line)) {
    // The option file is opened in binary mode, so a CR before the line feed is still there; trim
    // does not strip it and it would end up in values and file names.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string u = upper(trim(line));
    if (open) {
      // A prefix test on the trimmed, upper-cased line, so "/end/" with text after it also closes
      // the packet. Until then a line like "/REGION/" counts as content.
      if (u.rfind("/END/", 0) == 0)
        open = nullptr;
      else
        open->lines.push_back(line);
    } else if (u.size() > 2 && u[0] == '/' && u.find('/', 1) != std::string::npos) {
      // Takes the text between the two slashes: for "/RUNFILES/" the second slash is at 9, so
      // substr(1, 8) gives "RUNFILES".
      packets.push_back({u.substr(1, u.find('/', 1) - 1), {}});
      open = &packets.back();
    }
  }
  return packets;
}

// The name must be given in upper case, as read_packets stores it. When a packet occurs twice the
// first one wins. The pointer holds only as long as the vector is not changed.
const Packet* find_packet(const std::vector<Packet>& ps, const std::string& name) {
  for (const auto& p : ps)
    if (p.name == name) return &p;
  return nullptr;
}

// Gives one value per line, blank lines included, so an index into the result is the line's
// position in the packet. A null packet gives an empty list, which lets callers pass find_packet's
// result straight in.
std::vector<std::string> values(const Packet* p) {
  std::vector<std::string> v;
  if (p)
    for (const auto& l : p->lines) v.push_back(after_colon(l));
  return v;
}

// The cast is needed because isalpha is undefined for negative char values, which bytes above 127
// can be.
bool has_drive(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

// Applied only at the moment a file is opened or looked up; the log and the error texts show paths
// as the option file writes them.
std::string native(std::string p) {
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

// The drive test comes first, so "C:\data\a.pop" counts as not found without a lookup that would
// treat "C:" as a directory name. Directories do not count as files either.
bool is_file(const std::string& p) {
  struct stat st;
  return !has_drive(p) && ::stat(native(p).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string timestamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// FNV-1a: the same inputs always give the same made-up numbers.
std::uint64_t hash(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  // Reading the bytes as unsigned keeps those above 127 from being sign-extended, which would flip
  // the high bits of h. The multiplication wraps modulo 2^64, as unsigned arithmetic is defined
  // to.
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

double made_up(const std::string& key, double scale) {
  return scale * (0.05 + static_cast<double>(hash(key) % 100000) / 100000.0);
}

struct Equipment {
  std::string scc;
  std::string name;
  double scale;  // rough size of its emissions, tons per day
};

// Used when the option file names no source categories.
const std::vector<Equipment> default_equipment = {
    {"2260001010", "Motorcycles: Off-Road, 2-Stroke", 0.4},
    {"2260004020", "Chain Saws < 6 HP (Residential), 2-Stroke", 0.2},
    {"2265004010", "Lawn Mowers (Residential), 4-Stroke", 0.9},
    {"2265006005", "Generator Sets, 4-Stroke", 0.5},
    {"2267006005", "Generator Sets, LPG", 0.3},
    {"2270002015", "Rollers, Diesel", 1.2},
    {"2270002036", "Excavators, Diesel", 1.6},
    {"2270005015", "Agricultural Tractors, Diesel", 2.1},
    {"2282005010", "Outboard, 2-Stroke", 0.8},
};

// Kept as text to preserve leading zeros; collect_region appends "000", so "06" becomes "06000".
// The array size must match the list, since a missing entry would be a null pointer that is then
// made into a std::string.
const std::array<const char*, 51> state_codes = {
    "01", "02", "04", "05", "06", "08", "09", "10", "11", "12", "13", "15", "16",
    "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29",
    "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "40", "41", "42",
    "44", "45", "46", "47", "48", "49", "50", "51", "53", "54", "55", "56"};

// Everything one run gathers. main fills the packets and run files first, the collect functions
// derive regions and equipment from them, and the log and the output rows are written from the
// result.
struct Run {
  std::string option_file;
  std::vector<Packet> packets;
  std::map<std::string, std::string> runfiles;  // descriptor (trimmed) -> value
  std::string level;
  std::vector<std::string> regions;
  std::vector<std::string> region_labels;  // as written before the colon
  std::vector<Equipment> equipment;
  std::vector<std::string> missing_inputs;
};

// Writes the run log. It holds only a reference, so the stream must outlive it.
class Message {
 public:
  explicit Message(std::ofstream& out) : out_(out) {}
  Message& line(const std::string& s = "") {
    out_ << s << nl;
    // Flushing after each line lets a watching front-end see progress during the wait, and keeps
    // the log up to date when the run stops early.
    out_.flush();
    return *this;
  }
  Message& item(const std::string& label, const std::string& value) {
    std::string l = "   " + label;
    // Pads the indented label to 24 characters so that the colons line up; a longer label is not
    // cut.
    if (l.size() < 24) l.resize(24, ' ');
    return line(l + ": " + value);
  }

 private:
  std::ofstream& out_;
};

// Returns the summary text and, as a side effect, adds each file not found to missing_inputs.
// Blank entries are not counted, so three lines with one blank and one missing file give "2 named,
// 1 found".
std::string count_files(Run& run, const std::vector<std::string>& files) {
  int found = 0, named = 0;
  for (const auto& f : files) {
    if (f.empty()) continue;
    ++named;
    if (is_file(f))
      ++found;
    else
      run.missing_inputs.push_back(f);
  }
  return std::to_string(named) + " named, " + std::to_string(found) + " found";
}

void log_inputs(Run& run, Message& msg) {
  msg.line(" Input files");
  msg.item("Allocation files", count_files(run, values(find_packet(run.packets, "ALLOC FILES"))));
  msg.item("Population files", count_files(run, values(find_packet(run.packets, "POP FILES"))));
  msg.item("Growth files", count_files(run, values(find_packet(run.packets, "GROWTH FILES"))));
  msg.item("Emission factors", count_files(run, values(find_packet(run.packets, "EMFAC FILES"))));
  msg.item("Deterioration",
           count_files(run, values(find_packet(run.packets, "DETERIORATE FILES"))));
  for (const char* rf : {"ALLOC XREF", "ACTIVITY", "TECHNOLOGY", "SEASONALITY", "REGIONS"}) {
    // operator[] adds an empty entry for an absent descriptor, which is why the run cannot be
    // const here.
    const std::string v = run.runfiles[rf];
    msg.item(rf, v.empty() ? "(none)" : v + (is_file(v) ? "" : "  (not found)"));
    if (!v.empty() && !is_file(v)) run.missing_inputs.push_back(v);
  }
  // Must come after all the checks above, which fill the list. Missing inputs are only warnings:
  // the run goes on and can still end with status 0.
  for (const auto& m : run.missing_inputs) msg.line("   warning: input file not found: " + m);
  msg.line();
}

void collect_region(Run& run) {
  const Packet* p = find_packet(run.packets, "REGION");
  std::vector<std::string> codes, labels;
  if (p) {
    for (const auto& l : p->lines) {
      codes.push_back(upper(after_colon(l)));
      // Without a colon, find gives npos and min turns it into the line's length, so the whole
      // line serves as label as well as code.
      labels.push_back(trim(l.substr(0, std::min(l.find(':'), l.size()))));
    }
  }
  if (!codes.empty()) {
    run.level = codes[0];
    // The first line holds the level, not a region. It is dropped from both lists so that they
    // stay parallel; main prints them by a shared index.
    codes.erase(codes.begin());
    labels.erase(labels.begin());
  }
  if (run.level == "50STATE") {
    for (const char* s : state_codes) run.regions.push_back(std::string(s) + "000");
    run.region_labels.assign(run.regions.size(), "");
  } else if (run.level == "US TOTAL" || run.level == "SUBCOUNTY") {
    run.regions = {"00000"};
    run.region_labels = {"United States"};
  } else {
    run.regions = codes;
    run.region_labels = labels;
  }
}

void collect_equipment(Run& run) {
  const Packet* p = find_packet(run.packets, "SOURCE CATEGORY");
  if (p) {
    for (const auto& l : p->lines) {
      // The code is read from a fixed column, not after a colon: everything past the first 20
      // characters. Shorter lines give an empty code and are skipped.
      std::string scc = trim(l.size() > 20 ? l.substr(20) : "");
      if (scc.empty()) continue;
      // Selected categories the demo has no name for still get rows.
      Equipment chosen{scc, "Selected category", 0.6};
      for (const auto& e : default_equipment)
        if (scc == e.scc) chosen = e;
      run.equipment.push_back(chosen);
    }
  }
  // Covers both a file without the packet and a packet in which no line holds a code.
  if (run.equipment.empty()) run.equipment = default_equipment;
}

std::string fixed(double v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string pad(std::string s, size_t w) {
  if (s.size() < w) s.insert(0, w - s.size(), ' ');
  return s;
}

// One row per region and equipment type: population and emissions in tons
// per day, scaled by a few of the options so that changing them shows.
int write_output(const Run& run, const std::string& path) {
  std::ofstream out(native(path), std::ios::binary);
  if (!out) return -1;
  auto opts = values(find_packet(run.packets, "OPTIONS"));
  auto period = values(find_packet(run.packets, "PERIOD"));
  const std::string year = period.size() > 2 ? period[2] : "";
  // Lines are counted from zero, so this is the tenth line of the packet, which main logs as the
  // average temperature. At 75 the factor is 1; at 95 it is 1 + 20 / 200 = 1.1.
  const double temp = opts.size() > 9 ? std::atof(opts[9].c_str()) : 75.0;
  const double temp_factor = 1.0 + (temp - 75.0) / 200.0;
  const std::string options_key = year + "|" + (opts.size() > 2 ? opts[2] : "");

  out << "* CALVANE DEMONSTRATION OUTPUT - made-up numbers, not model results" << nl;
  out << "* Option file: " << run.option_file << nl;
  out << "*FIPS  SCC           POPULATION       THC        CO       NOX        PM" << nl;
  int rows = 0;
  for (const auto& region : run.regions) {
    for (const auto& e : run.equipment) {
      // Year and fuel RVP are part of the key, so changing either gives new numbers throughout.
      // Temperature is not: it scales the emissions and leaves the population alone.
      const std::string key = region + "|" + e.scc + "|" + options_key;
      const double pop = std::floor(made_up(key + "|pop", 20000.0 * e.scale));
      out << region << "  " << e.scc << pad(fixed(pop, 0), 12);
      int i = 0;
      // The order must match the THC, CO, NOX and PM headings. The index goes into the key so that
      // each column gets its own hash. For scale 1.2, NOX gets 0.45 * 1.2 = 0.54 as its scale.
      for (double base : {0.31, 2.7, 0.45, 0.03}) {
        out << pad(fixed(made_up(key + std::to_string(i++), base * e.scale) * temp_factor, 4), 10);
      }
      out << nl;
      ++rows;
    }
  }
  out.flush();
  // Tested after the flush, so that a failure to write buffered rows is noticed too. Zero rows is
  // a valid result, which is why failure is -1.
  return out ? rows : -1;
}

int fail(const std::string& why) {
  std::cerr << "demo_model: " << why << '\n';
  return 1;
}

// Accepts 0 up to but not including 3600 seconds; anything else, "abc" and NaN included, falls
// back to 2. Text after a number is ignored, so "5s" gives 5.
double run_seconds() {
  const char* s = std::getenv("CV_DEMO_MODEL_SECONDS");
  if (!s || !*s) return 2.0;
  char* end = nullptr;
  double v = std::strtod(s, &end);
  return (end != s && v >= 0 && v < 3600) ? v : 2.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: demo_model OPTION_FILE");
  // Taken before any work, so the logged duration includes reading the file and the wait. The
  // steady clock is not affected by changes to the system time.
  const auto started = std::chrono::steady_clock::now();
  Run run;
  run.option_file = argv[1];
  std::ifstream in(native(run.option_file), std::ios::binary);
  if (!in) return fail("cannot open the option file " + run.option_file);
  run.packets = read_packets(in);

  const Packet* rf = find_packet(run.packets, "RUNFILES");
  if (!rf) return fail("no /RUNFILES/ packet in " + run.option_file);
  // The descriptor is the first 11 characters, just enough for "OUTPUT DATA" and "SEASONALITY";
  // shorter ones lose their padding in trim. A repeated descriptor overwrites the earlier value.
  for (const auto& l : rf->lines) run.runfiles[upper(trim(l.substr(0, 11)))] = after_colon(l);
  const std::string msg_path = run.runfiles["MESSAGE"];
  const std::string out_path = run.runfiles["OUTPUT DATA"];
  if (msg_path.empty()) return fail("no MESSAGE file named in /RUNFILES/");
  if (has_drive(msg_path)) return fail("drive letters are not supported: " + msg_path);

  // Failures up to this point reach standard error only; from here on they are written to the
  // message file as well.
  std::ofstream msg_file(native(msg_path), std::ios::binary);
  if (!msg_file) return fail("cannot write the message file " + msg_path);
  Message msg(msg_file);
  auto opts = values(find_packet(run.packets, "OPTIONS"));
  // Positions past the end of the packet read as empty, so a short packet gives blank log entries
  // and not an access out of range.
  auto opt = [&](size_t i) { return i < opts.size() ? opts[i] : std::string(); };
  auto period = values(find_packet(run.packets, "PERIOD"));
  auto per = [&](size_t i) { return i < period.size() ? period[i] : std::string(); };

  msg.line(" CALVANE DEMONSTRATION MODEL - a stand-in for the core model; its numbers are made up");
  msg.line(" " + std::string(78, '='));
  msg.item("Option file", run.option_file);
  msg.item("Run started", timestamp());
  msg.item("Title 1", opt(0));
  msg.item("Title 2", opt(1));
  msg.line();
  msg.line(" Options");
  msg.item("Fuel RVP for gas", opt(2));
  msg.item("Oxygen weight %", opt(3));
  msg.item("Sulfur gas/dsl/cng %", opt(4) + " / " + opt(5) + " / " + opt(6));
  msg.item("Temperatures (F)", "min " + opt(7) + ", max " + opt(8) + ", average " + opt(9));
  msg.item("Altitude", opt(10));
  auto stage2 = values(find_packet(run.packets, "STAGE II"));
  msg.item("Stage II control %", stage2.empty() ? "0" : stage2.back());
  msg.line();
  msg.line(" Period");
  msg.item("Period type", per(0));
  msg.item("Summation type", per(1));
  msg.item("Year of episode", per(2));
  if (!per(3).empty()) msg.item("Season", per(3));
  if (!per(4).empty()) msg.item("Month", per(4));
  msg.item("Day", per(5));
  msg.line();

  collect_region(run);
  collect_equipment(run);
  msg.line(" Region");
  msg.item("Region level", run.level.empty() ? "(none)" : run.level);
  msg.item("Region entries", std::to_string(run.regions.size()));
  for (size_t i = 0; i < run.regions.size(); ++i)
    msg.line("      " + run.regions[i] + "  " + run.region_labels[i]);
  msg.line();
  msg.line(" Sources");
  msg.item(find_packet(run.packets, "SOURCE CATEGORY") ? "Selected categories" : "All categories",
           std::to_string(run.equipment.size()) + " equipment types");
  for (const auto& e : run.equipment) msg.line("      " + e.scc + "  " + e.name);
  msg.line();
  log_inputs(run, msg);

  msg.line(" Running ...");
  std::this_thread::sleep_for(std::chrono::duration<double>(run_seconds()));

  if (out_path.empty()) {
    msg.line(" ERROR: no OUTPUT DATA file named in /RUNFILES/");
    return fail("no OUTPUT DATA file named in /RUNFILES/");
  }
  // A drive letter is turned into the same -1 as a failed write, so both end in one error path.
  const int rows = has_drive(out_path) ? -1 : write_output(run, out_path);
  if (rows < 0) {
    msg.line(" ERROR: cannot write the output data file " + out_path);
    return fail("cannot write the output data file " + out_path);
  }
  const double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  msg.item("Output data", out_path);
  msg.item("Rows written", std::to_string(rows));
  msg.item("Run ended", timestamp() + " (" + fixed(secs, 1) + " s)");
  // Written only once the output file has been flushed without error, so its presence in the log
  // marks a complete run.
  msg.line(" Normal completion.");
  return 0;
}
