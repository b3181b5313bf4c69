/*
 * Flattens the values of a scenario into one string and tells by comparison whether it was edited.
 * A baseline pairs that string with a bit mask of the change flags; edited_since works both out
 * anew and compares. Nothing is remembered here, so the caller keeps the baseline and renews it.
 */
#include "state/edited_values.h"

#include "state/packets.h"
#include "state/scenario.h"

namespace cv {
namespace {

// Appends values with a separator no option file text holds (texts are
// lines), so that moving a character from one value to the next changes
// the whole.
class Values {
 public:
  Values& operator<<(const std::string& v) {
    text_ += v;
    text_ += '\x1F';
    return *this;
  }
  Values& operator<<(int v) { return *this << std::to_string(v); }
  // A plain character pointer would choose this overload over the std::string one, so texts must
  // be passed as std::string.
  Values& operator<<(bool v) { return *this << std::string(v ? "1" : "0"); }
  // The count comes first, so that an entry moved from the end of one list to the start of the
  // next changes the text.
  Values& list(const AllocList& l) {
    *this << static_cast<int>(l.size());
    for (size_t i = 0; i < l.size(); ++i) *this << l[i].descriptor << l[i].allocfile;
    return *this;
  }
  // Moves the text out, so it can be called only on an object that is given up.
  std::string text() && { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

std::string edited_values(const Scenario& s) {
  Values v;
  v << s.title1str << s.title2str << s.fulrvpstr << s.pcoxygenstr << s.so2gasstr << s.so2dieselstr
    << s.so2cngstr << s.mintempstr << s.maxtempstr << s.avgtempstr << s.altitudestr << s.stage2str
    << s.stage2_active;
  v << s.period_type << s.sum_type << s.episode_year << s.season_no << s.month_no << s.day_type;
  v << s.region_level << static_cast<int>(s.regions.size());
  for (size_t i = 0; i < s.regions.size(); ++i) {
    const RegionCls& r = s.regions[i];
    v << r.code << r.county << r.statename << r.abbr << r.isState;
  }
  v << s.sources_active << s.has_sources << static_cast<int>(s.sources.size());
  for (const SourceRecord& r : s.sources) v << r.scc << r.description;
  v.list(s.alloc_files).list(s.pop_files);
  v << static_cast<int>(s.growth_files.size());
  for (const std::string& f : s.growth_files) v << f;
  for (const std::string& f : s.emfac_files) v << f;
  v << s.has_deter;
  for (const std::string& f : s.deter_files) v << f;
  for (const std::string& f : s.run_files) v << f;
  return std::move(v).text();
}

namespace {

// Packets without a change flag leave their bit at 0. The table must not have more packets than
// unsigned has bits.
unsigned changed_flags(const Scenario& s) {
  unsigned flags = 0;
  for (size_t i = 0; i < packets.size(); ++i)
    if (packets[i].changed && s.*packets[i].changed) flags |= 1u << i;
  return flags;
}

}  // namespace

EditBaseline edit_baseline(const Scenario& s) {
  return {edited_values(s), changed_flags(s)};
}

bool edited_since(const Scenario& s, const EditBaseline& baseline) {
  // Only newly set flags count: with 0101 in the baseline and 0110 now, 0010 remains and means an
  // edit, while a flag cleared since does not.
  return (changed_flags(s) & ~baseline.changed_flags) != 0 || edited_values(s) != baseline.values;
}

}  // namespace cv
