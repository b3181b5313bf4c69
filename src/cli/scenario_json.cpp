/*
 * Turns a Scenario into a JSON object and applies such an object, whole or in part, to a Scenario.
 * Both directions go through one table of fields, which ties a key to a getter and perhaps a
 * setter, or to a packet's flag. Text is Windows-1252 in the scenario and UTF-8 in the JSON. A
 * setter checks its whole value before storing it and throws StateJsonError with the path of the
 * key at fault. Keys applied before a bad one stay applied, so a caller that needs all or nothing
 * has to try the object on a scratch scenario first.
 */
#include "cli/scenario_json.h"

#include <memory>
#include <unordered_set>

#include "base/text.h"
#include "state/option_text.h"
#include "state/packets.h"

namespace cv::cli {

namespace {

// --------------------------------------------------------------- values

Json text_json(const std::string& s) {
  return cp1252_to_utf8(s);
}

// Returns the value in Windows-1252. Empty texts and tabs pass. The bytes of a multi-byte UTF-8
// character are all 0x80 or above, so accented letters do not trip the control character check.
std::string read_text(const Json& j, const std::string& key) {
  if (!j.is_string()) throw StateJsonError(key, "expected a text");
  std::string utf8 = j.get<std::string>();
  // A line break in a value would end its line in the option file and
  // turn the rest into lines of their own.
  for (unsigned char c : utf8)
    if (c < 0x20 && c != '\t')
      throw StateJsonError(key, "line breaks and control characters are not allowed");
  std::string text = utf8_to_cp1252(utf8);
  // A character without a Windows-1252 form would be written as '?'.
  if (cp1252_to_utf8(text) != utf8)
    throw StateJsonError(key, "has characters that Windows-1252 cannot hold");
  return text;
}

// Takes true and false, and the numbers 0, 1 and -1, where -1 also means true. A number written as
// 1.0 is a floating-point value in JSON and is refused. Without the unsigned test,
// 18446744073709551615 would convert to -1 and pass as true.
bool read_flag(const Json& j, const std::string& key) {
  if (j.is_boolean()) return j.get<bool>();
  // A number beyond a long long would wrap around to one of the flags.
  if (j.is_number_integer() && !(j.is_number_unsigned() && j.get<unsigned long long>() > 1)) {
    long long v = j.get<long long>();
    if (v == 0) return false;
    if (v == -1 || v == 1) return true;
  }
  throw StateJsonError(key, "expected true or false");
}

// max must not be negative, since it is compared as unsigned below. With max 3, the values 0 to 3
// pass, while 4, -1 and 2.0 are refused.
int read_int(const Json& j, const std::string& key, int max) {
  std::string range = "expected a whole number from 0 to " + std::to_string(max);
  if (!j.is_number_integer()) throw StateJsonError(key, range);
  // Large values are settled while still unsigned, so the conversion below does not meet a number
  // that a long long cannot hold.
  if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(max))
    throw StateJsonError(key, range);
  long long v = j.get<long long>();
  if (v < 0 || v > max) throw StateJsonError(key, range);
  return static_cast<int>(v);
}

// Hands j back so that callers can check it within their loop condition. The check thus runs
// before any element is touched, and also when there are no elements.
const Json& array_of(const Json& j, const std::string& key, const char* what) {
  if (!j.is_array()) throw StateJsonError(key, std::string("expected an array of ") + what);
  return j;
}

// Indexes count from 0: the third region is reported as "regions[2]".
std::string element_key(const std::string& key, size_t i) {
  return key + "[" + std::to_string(i) + "]";
}

// The members of an object element, each checked against the names it may have.
void check_members(const Json& j, const std::string& key,
                   std::initializer_list<const char*> names) {
  // Refusing unknown names turns a misspelt optional member into an error instead of silently
  // leaving it empty. Missing members are not noticed here; member_text deals with those.
  if (!j.is_object()) throw StateJsonError(key, "expected an object");
  for (const auto& [name, value] : j.items()) {
    bool known = false;
    for (const char* n : names) known = known || name == n;
    if (!known) throw StateJsonError(key + "." + name, "unknown key");
  }
}

// An absent optional member reads as an empty text. One that is present but null is not absent: it
// reaches read_text and is refused there.
std::string member_text(const Json& j, const std::string& key, const char* name, bool required) {
  auto it = j.find(name);
  std::string k = key + "." + name;
  if (it == j.end()) {
    if (required) throw StateJsonError(k, "is missing");
    return {};
  }
  return read_text(*it, k);
}

// ---------------------------------------------------------- collections

Json regions_json(const Scenario& s) {
  Json a = Json::array();
  for (const auto& e : s.regions.entries()) {
    const RegionCls& r = *e.item;
    a.push_back({{"code", text_json(r.code)},
                 {"county", text_json(r.county)},
                 {"statename", text_json(r.statename)},
                 {"abbr", text_json(r.abbr)},
                 {"isState", r.isState}});
  }
  return a;
}

void set_regions(const Json& j, Scenario& s, const std::string& key) {
  // Filled apart from the scenario, so an error in any element leaves s.regions as it was. The
  // array given replaces the whole list; it is not merged with the old one.
  RegionList list;
  for (size_t i = 0; i < array_of(j, key, "regions").size(); ++i) {
    std::string k = element_key(key, i);
    const Json& e = j[i];
    check_members(e, k, {"code", "county", "statename", "abbr", "isState"});
    auto r = std::make_shared<RegionCls>();
    r->code = member_text(e, k, "code", true);
    r->county = member_text(e, k, "county", false);
    r->statename = member_text(e, k, "statename", false);
    r->abbr = member_text(e, k, "abbr", false);
    // When isState is left out, the value a new RegionCls starts with stays.
    if (auto it = e.find("isState"); it != e.end()) r->isState = read_flag(*it, k + ".isState");
    if (const char* problem = region_code_problem(r->code))
      throw StateJsonError(k + ".code", problem);
    // The message quotes the code from the JSON, which is UTF-8, and not r->code, which has
    // already been converted to Windows-1252.
    if (list.contains(r->code))
      throw StateJsonError(k + ".code", "code given twice: " + e["code"].get<std::string>());
    list.add(r, r->code);
  }
  s.regions = list;
  // The working list has to follow at once, or it would still hold the regions from before the
  // change.
  copy_region_list(s.regions, s.regions_work);
}

Json sources_json(const Scenario& s) {
  Json a = Json::array();
  for (const auto& r : s.sources)
    a.push_back({{"scc", text_json(r.scc)}, {"description", text_json(r.description)}});
  return a;
}

void set_sources(const Json& j, Scenario& s, const std::string& key) {
  std::vector<SourceRecord> list;
  for (size_t i = 0; i < array_of(j, key, "sources").size(); ++i) {
    std::string k = element_key(key, i);
    check_members(j[i], k, {"scc", "description"});
    list.push_back({member_text(j[i], k, "scc", true), member_text(j[i], k, "description", false)});
    // The record is already in the local list, but the throw discards that list. Unlike regions
    // and allocation files, sources are not checked for duplicates, so one scc may appear twice.
    if (const char* problem = scc_problem(list.back().scc))
      throw StateJsonError(k + ".scc", problem);
  }
  s.sources = std::move(list);
}

Json alloc_json(const AllocList& list) {
  Json a = Json::array();
  for (const auto& e : list.entries())
    a.push_back({{"descriptor", text_json(e.item->descriptor)},
                 {"allocfile", text_json(e.item->allocfile)}});
  return a;
}

// Shared by the setters of both file lists. Entries are keyed by allocfile, which is why that
// member is required and may not repeat, while two entries may have the same descriptor.
AllocList read_alloc_list(const Json& j, const std::string& key) {
  AllocList list;
  for (size_t i = 0; i < array_of(j, key, "files").size(); ++i) {
    std::string k = element_key(key, i);
    check_members(j[i], k, {"descriptor", "allocfile"});
    auto item = std::make_shared<AllocCls>();
    item->descriptor = member_text(j[i], k, "descriptor", false);
    item->allocfile = member_text(j[i], k, "allocfile", true);
    // The check looks at both texts but returns only a message, so the key to blame is picked
    // here: allocfile when the descriptor is empty, otherwise descriptor.
    if (const char* problem = file_list_problem(item->descriptor, item->allocfile))
      throw StateJsonError(k + (item->descriptor.empty() ? ".allocfile" : ".descriptor"), problem);
    if (list.contains(item->allocfile))
      throw StateJsonError(k + ".allocfile",
                           "file given twice: " + j[i]["allocfile"].get<std::string>());
    list.add(item, item->allocfile);
  }
  return list;
}

template <AllocList Scenario::*List>
Json get_alloc(const Scenario& s) {
  return alloc_json(s.*List);
}

// The members are template arguments, so each instance is an ordinary function that fits the
// pointers in Field. read_alloc_list throws before either list is changed.
template <AllocList Scenario::*List, AllocList Scenario::*Work>
void set_alloc(const Json& j, Scenario& s, const std::string& key) {
  s.*List = read_alloc_list(j, key);
  copy_alloc_list(s.*List, s.*Work);
}

Json growth_json(const Scenario& s) {
  Json a = Json::array();
  for (const auto& f : s.growth_files) a.push_back(text_json(f));
  return a;
}

void set_growth(const Json& j, Scenario& s, const std::string& key) {
  // Replaces the whole list, so an empty array clears it. Neither empty nor repeated texts are
  // refused.
  std::vector<std::string> list;
  for (size_t i = 0; i < array_of(j, key, "texts").size(); ++i)
    list.push_back(read_text(j[i], element_key(key, i)));
  s.growth_files = std::move(list);
}

// ------------------------------------------------------- field accessors

using Texts9 = std::array<std::string, 9>;

template <std::string Scenario::*M>
Json get_text(const Scenario& s) {
  return text_json(s.*M);
}
template <std::string Scenario::*M>
void set_text(const Json& j, Scenario& s, const std::string& key) {
  s.*M = read_text(j, key);
}

template <bool Scenario::*M>
Json get_flag(const Scenario& s) {
  return s.*M;
}
template <bool Scenario::*M>
void set_flag(const Json& j, Scenario& s, const std::string& key) {
  s.*M = read_flag(j, key);
}

// Max plays no part in getting the value; only set_int enforces it.
template <int Scenario::*M, int Max>
Json get_int(const Scenario& s) {
  return s.*M;
}
template <int Scenario::*M, int Max>
void set_int(const Json& j, Scenario& s, const std::string& key) {
  s.*M = read_int(j, key, Max);
}

template <Texts9 Scenario::*M>
Json get_texts9(const Scenario& s) {
  Json a = Json::array();
  for (const auto& t : s.*M) a.push_back(text_json(t));
  return a;
}
template <Texts9 Scenario::*M>
void set_texts9(const Json& j, Scenario& s, const std::string& key) {
  // Positions matter, so a shorter array is refused instead of being padded: to change one text,
  // all nine must be given. They are collected in v first, so a bad ninth text leaves the old nine
  // in place.
  if (!j.is_array() || j.size() != 9) throw StateJsonError(key, "expected an array of 9 texts");
  Texts9 v;
  for (size_t i = 0; i < 9; ++i) v[i] = read_text(j[i], element_key(key, i));
  s.*M = std::move(v);
}

// An entry has one of two forms: flag set, with get and set null, or get set, with set optional.
// Code using an entry must test flag first, since calling get on a flag entry would call a null
// pointer.
struct Field {
  const char* key;
  Json (*get)(const Scenario&);
  // nullptr: shown, but not taken from a state object.
  void (*set)(const Json&, Scenario&, const std::string&);
  // A packet's found or change flag, which get and set do not cover.
  bool Scenario::*flag = nullptr;
};

// One entry of the table below per kind of value, named as the state names it.
// clang-format off
#define CV_TEXT(name) Field{#name, get_text<&Scenario::name>, set_text<&Scenario::name>}
// #name makes the member's own name the JSON key, so renaming a Scenario member also changes the
// key in state files.
#define CV_FLAG(name) Field{#name, get_flag<&Scenario::name>, set_flag<&Scenario::name>}
// max is the largest value accepted, not a count: CV_INT(month_no, 11) takes 0 to 11, twelve
// values.
#define CV_INT(name, max) \
  Field{#name, get_int<&Scenario::name, max>, set_int<&Scenario::name, max>}
#define CV_TEXTS9(name) Field{#name, get_texts9<&Scenario::name>, set_texts9<&Scenario::name>}
#define CV_ALLOC(name, work) \
  Field{#name, get_alloc<&Scenario::name>, set_alloc<&Scenario::name, &Scenario::work>}
// clang-format on

// The keys of the values, in the order shown; the packets' flags follow them.
const Field value_fields[] = {
    CV_TEXT(title1str),
    CV_TEXT(title2str),
    CV_TEXT(humidstr),
    CV_TEXT(fulrvpstr),
    CV_TEXT(pcoxygenstr),
    CV_TEXT(so2gasstr),
    CV_TEXT(so2dieselstr),
    CV_TEXT(so2cngstr),
    CV_TEXT(mintempstr),
    CV_TEXT(maxtempstr),
    CV_TEXT(avgtempstr),
    CV_TEXT(altitudestr),
    CV_TEXT(stage2str),
    CV_FLAG(stage2_active),
    CV_INT(period_type, 2),
    CV_INT(sum_type, 1),
    CV_TEXT(episode_year),
    CV_INT(season_no, 3),
    CV_INT(month_no, 11),
    CV_INT(day_type, 1),
    CV_INT(region_level, 3),
    Field{"regions", regions_json, set_regions},
    CV_FLAG(sources_active),
    Field{"sources", sources_json, set_sources},
    CV_ALLOC(alloc_files, alloc_files_work),
    CV_ALLOC(pop_files, pop_files_work),
    Field{"growth_files", growth_json, set_growth},
    CV_TEXTS9(emfac_files),
    CV_TEXTS9(deter_files),
    CV_TEXTS9(run_files),
    CV_TEXT(msg_file_dir),
    CV_TEXT(msg_file_name),
    CV_TEXT(out_data_dir),
    CV_TEXT(out_data_name),
};

// The file read, shown last and never taken from a state object.
const Field file_fields[] = {
    Field{"opt_dir", get_text<&Scenario::opt_dir>, nullptr},
    Field{"opt_file", get_text<&Scenario::opt_file>, nullptr},
};

#undef CV_TEXT
#undef CV_FLAG
#undef CV_INT
#undef CV_TEXTS9
#undef CV_ALLOC

// Every key, in the order shown: the values, every packet's found flag,
// every packet's change flag, the file read.
const std::vector<Field>& fields() {
  // Built once, on first use, and not changed afterwards, so the pointers find_field returns into
  // it stay valid.
  static const std::vector<Field> all = [] {
    std::vector<Field> v(std::begin(value_fields), std::end(value_fields));
    // Each packet gives a found flag, but a change flag only where it has one. An entry with a
    // null flag would be taken for a get and set field, and its null get would be called.
    for (const Packet& p : packets) v.push_back(Field{p.found_flag, nullptr, nullptr, p.found});
    for (const Packet& p : packets)
      if (p.changed) v.push_back(Field{p.changed_flag, nullptr, nullptr, p.changed});
    v.insert(v.end(), std::begin(file_fields), std::end(file_fields));
    return v;
  }();
  return all;
}

const Field* find_field(const std::string& key) {
  for (const auto& f : fields())
    if (key == f.key) return &f;
  return nullptr;
}

Json field_value(const Field& f, const Scenario& s) {
  // f.flag is tested as a pointer to member, so this asks whether the entry is a flag at all, not
  // whether the flag is true.
  return f.flag ? Json(s.*f.flag) : f.get(s);
}

}  // namespace

Json scenario_to_json(const Scenario& s, const std::vector<ConsoleMessage>& messages) {
  Json j = Json::object();
  for (const auto& f : fields()) j[f.key] = field_value(f, s);
  Json m = Json::array();
  for (const auto& msg : messages) m.push_back({{"kind", msg.kind}, {"text", text_json(msg.text)}});
  j["messages"] = std::move(m);
  return j;
}

void apply_state_json(const Json& patch, Scenario& s) {
  if (!patch.is_object()) throw StateJsonError("(top level)", "expected an object");
  // Keys that are not given keep their present values, so a patch may hold just one key.
  for (const auto& [key, value] : patch.items()) {
    // Skipped so that the whole output of scenario_to_json can be given back as a patch.
    if (key == "messages") continue;
    const Field* f = find_field(key);
    if (!f) throw StateJsonError(key, "unknown key");
    // An entry with neither flag nor set, such as opt_dir, is passed over without an error and
    // without a look at its value.
    if (f->flag)
      s.*f->flag = read_flag(value, key);
    else if (f->set)
      f->set(value, s, key);
  }
}

}  // namespace cv::cli
