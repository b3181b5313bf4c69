// cv-opt show FILE: reads FILE as the program does and prints the scenario,
// as labelled lines or (--json) as one JSON object.
#include <iostream>
#include <string>

#include "base/text.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/scenario_json.h"
#include "state/packets.h"

namespace cv::cli {

namespace {

// The word for value i of a table; a value outside it shows as "(i)".
template <size_t N>
std::string word(const std::array<const char*, N>& words, int i) {
  // word_for gives a null pointer for an index outside the table, so an unexpected number, say 99,
  // is shown as "(99)" and the listing goes on.
  if (const char* w = word_for(words, i)) return w;
  return '(' + std::to_string(i) + ')';
}

// Values and items are converted from Windows-1252 here, so callers pass scenario strings as
// stored; converting them beforehand would garble accented letters. Labels are written unconverted
// and so must stay plain ASCII. The stream is held by reference and must outlive the printer.
class Printer {
 public:
  explicit Printer(std::ostream& out) : out_(out) {}
  // "label              : value", the label padded as in the option file.
  void line(const std::string& label, const std::string& value) {
    // Nineteen is the length of "Minimum temper. (F)", which gets its colon at once, while "Title
    // 1" gets twelve blanks first.
    out_ << pad_right(label, 19) << ':';
    // An empty value prints no blank after the colon; "Run files" uses this as a bare heading.
    if (!value.empty()) out_ << ' ' << cp1252_to_utf8(value);
    out_ << '\n';
  }
  void item(const std::string& text) { out_ << "  " << cp1252_to_utf8(text) << '\n'; }
  void blank() { out_ << '\n'; }

 private:
  std::ostream& out_;
};

void print_options(Printer& p, const Scenario& s) {
  p.line("Title 1", s.title1str);
  p.line("Title 2", s.title2str);
  p.line("Fuel RVP for gas", s.fulrvpstr);
  p.line("Oxygen Weight %", s.pcoxygenstr);
  p.line("Gas sulfur %", s.so2gasstr);
  p.line("Diesel sulfur %", s.so2dieselstr);
  p.line("CNG/LPG sulfur %", s.so2cngstr);
  p.line("Minimum temper. (F)", s.mintempstr);
  p.line("Maximum temper. (F)", s.maxtempstr);
  p.line("Average temper. (F)", s.avgtempstr);
  p.line("Altitude of region", s.altitudestr);
  // The percentage is shown even when inactive, as it is still held in the scenario.
  p.line("Stage II control %", s.stage2str + (s.stage2_active ? "" : " (not active)"));
}

void print_period(Printer& p, const Scenario& s) {
  p.line("Period type", word(period_type_words, s.period_type));
  p.line("Summation type", word(sum_type_words, s.sum_type));
  p.line("Year of episode", s.episode_year);
  p.line("Season of year", word(season_words, s.season_no));
  p.line("Month of year", word(month_words, s.month_no));
  p.line("Weekday or weekend", word(day_words, s.day_type));
}

void print_region(Printer& p, const Scenario& s) {
  p.line("Region level", word(region_level_words, s.region_level));
  p.line("Regions", std::to_string(s.regions.size()));
  for (const auto& e : s.regions.entries()) {
    const RegionCls& r = *e.item;
    // A five-character code is followed by one blank, which keeps the names aligned.
    std::string text = pad_right(r.code, 6);
    // A state reads like "Ohio (OH), whole state". A county reads like "Adams OH (Ohio)", and the
    // parentheses are dropped when the state name is empty.
    if (r.isState)
      text += r.statename + " (" + r.abbr + "), whole state";
    else
      text += r.county + " " + r.abbr + (r.statename.empty() ? "" : " (" + r.statename + ")");
    p.item(text);
  }
}

void print_sources(Printer& p, const Scenario& s) {
  // Inactive sources are still counted and listed; only the suffix tells them apart.
  p.line("Sources", std::to_string(s.sources.size()) + (s.sources_active ? "" : " (not active)"));
  for (const auto& r : s.sources) p.item(r.scc + "  " + r.description);
}

void print_alloc_list(Printer& p, const std::string& label, const AllocList& list) {
  p.line(label, std::to_string(list.size()));
  for (const auto& e : list.entries()) p.item(e.item->descriptor + e.item->allocfile);
}

void print_factor_files(Printer& p, const std::string& label,
                        const std::array<std::string, pollutant_count>& files) {
  int given = 0;
  // The comparison adds 0 or 1, and a name of blanks counts as not given. The loop below uses the
  // same test, so the count matches the items printed.
  for (const auto& f : files) given += !trim(f).empty();
  p.line(label, std::to_string(given));
  for (int i = 0; i < pollutant_count; ++i)
    if (!trim(files[i]).empty()) p.item(pad_right(pollutant_labels[i], 19) + ": " + files[i]);
}

void print_files(Printer& p, const Scenario& s) {
  print_alloc_list(p, "Alloc files", s.alloc_files);
  print_alloc_list(p, "Pop files", s.pop_files);
  p.line("Growth files", std::to_string(s.growth_files.size()));
  for (const auto& f : s.growth_files) p.item(f);
  print_factor_files(p, "Emission factors", s.emfac_files);
  print_factor_files(p, "Deterioration", s.deter_files);
  p.line("Run files", "");
  // Run files are printed even when their names are empty, unlike the factor files. Descriptors
  // and names are paired by index, so both arrays must keep the same order.
  for (int i = 0; i < run_file_count; ++i)
    p.item(std::string(run_descriptors[i]) + "        : " + s.run_files[i]);
}

void print_flags(Printer& p, const Scenario& s) {
  std::string found;
  // Each table entry holds a pointer to a bool-like member of Scenario, applied to s here. The
  // names therefore come out in table order, whatever their order in the option file.
  for (const Packet& packet : packets)
    if (s.*packet.found) {
      if (!found.empty()) found += ' ';
      found += packet.name;
    }
  p.line("Packets found", found.empty() ? "(none)" : found);
}

void print_plain(std::ostream& out, const Scenario& s) {
  Printer p(out);
  p.line("Option file", join_path(s.opt_dir, s.opt_file));
  print_options(p, s);
  print_period(p, s);
  print_region(p, s);
  print_sources(p, s);
  print_files(p, s);
  print_flags(p, s);
}

}  // namespace

int show_main(int argc, char** argv) {
  Arguments args = parse_arguments(argc, argv, CommandOptions{.json = true});
  // In the plain form the reader's messages go to stderr as they come; the
  // JSON form carries them in "messages".
  Session session(args, !args.json);
  // The state and the messages printed below are filled by this call, so it must come first.
  session.read();
  if (args.json)
    std::cout << scenario_to_json(session.state, session.host.messages()).dump(2) << '\n';
  else
    print_plain(std::cout, session.state);
  // Flushing before the test lets a late write failure, such as a full disk, turn into
  // exit_failure.
  std::cout.flush();
  return std::cout ? exit_ok : exit_failure;
}

}  // namespace cv::cli
