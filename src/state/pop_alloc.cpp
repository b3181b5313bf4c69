#include "state/pop_alloc.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "platform/fs.h"
#include "platform/host.h"
#include "state/scenario.h"

namespace cv {

namespace {

const char* const plain_alloc_label = "Allocation File    :";
const char* const pop_label = "Population File    : ";

std::vector<std::string> region_prefixes(const Scenario& s) {
  if (s.dlg_level == 0 || s.dlg_level == 3) return {"US"};
  std::vector<std::string> prefixes;
  for (size_t i = 0; i < s.selected_states.size(); ++i) prefixes.push_back(s.selected_states[i]);
  return prefixes;
}

// The files of a folder, read once for every prefix; a folder text whose
// drive cannot be mapped is a fault (as a missing device is), a folder that
// does not exist simply has no files.
std::vector<std::string> read_folder(const std::string& dir) {
  const auto native = native_path(dir);
  if (!native) throw HostError(err::path_not_found);
  return native_folder_files_unsorted(*native);
}

bool has_wildcards(const std::string& prefix) {
  return prefix.find_first_of("*?") != std::string::npos;
}

// An order of folded prefixes for lookup: by length, then byte by byte
// (prefixes are a few bytes long, shorter than a call to compare them).
bool folded_before(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size();
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k]) return static_cast<unsigned char>(a[k]) < static_cast<unsigned char>(b[k]);
  return false;
}

// For each prefix, the names of a folder that begin with it without regard
// to case, in the order of a listing. Each name is looked up once for every
// length of prefix (the prefixes are mostly of one length), and only the few
// names of each prefix are sorted. A prefix with wildcards of its own keeps
// no names here: it is matched as a pattern. The groups lie end to end in
// one array, so that a call makes a handful of allocations, not a few for
// every prefix.
class PrefixGroups {
 public:
  PrefixGroups(const std::vector<std::string>& names, const std::vector<std::string>& prefixes) {
    // The folded prefixes, sorted for lookup; a prefix chosen twice (in two
    // cases) gets the names of both.
    std::vector<std::pair<std::string, size_t>> folded;
    std::vector<size_t> lengths;
    for (size_t p = 0; p < prefixes.size(); ++p) {
      if (has_wildcards(prefixes[p])) continue;
      folded.emplace_back(fold(prefixes[p]), p);
      if (std::find(lengths.begin(), lengths.end(), prefixes[p].size()) == lengths.end())
        lengths.push_back(prefixes[p].size());
    }
    std::sort(folded.begin(), folded.end(), [](const auto& a, const auto& b) {
      return folded_before(a.first, b.first) ||
             (!folded_before(b.first, a.first) && a.second < b.second);
    });
    const auto by_text = [](const std::pair<std::string, size_t>& a, std::string_view b) {
      return folded_before(a.first, b);
    };
    std::vector<std::pair<size_t, std::string_view>> hits;  // (prefix, name) in listing order
    hits.reserve(names.size());
    std::string head;
    for (const std::string& n : names) {
      for (size_t length : lengths) {
        if (n.size() < length) continue;
        head.resize(length);
        for (size_t k = 0; k < length; ++k) head[k] = cp1252_upper(n[k]);
        for (auto it = std::lower_bound(folded.begin(), folded.end(), head, by_text);
             it != folded.end() && !folded_before(head, it->first); ++it)
          hits.emplace_back(it->second, n);
      }
    }
    // Each hit to its prefix's place, then each group in listing order.
    start_.assign(prefixes.size() + 1, 0);
    for (const auto& hit : hits) ++start_[hit.first + 1];
    for (size_t p = 0; p < prefixes.size(); ++p) start_[p + 1] += start_[p];
    std::vector<size_t> next(start_.begin(), start_.end() - 1);
    grouped_.resize(hits.size());
    for (const auto& [p, n] : hits) grouped_[next[p]++] = n;
    for (size_t p = 0; p < prefixes.size(); ++p)
      std::sort(grouped_.begin() + static_cast<std::ptrdiff_t>(start_[p]),
                grouped_.begin() + static_cast<std::ptrdiff_t>(start_[p + 1]), listed_before);
  }
  std::span<const std::string_view> operator[](size_t p) const {
    return {grouped_.data() + start_[p], start_[p + 1] - start_[p]};
  }

 private:
  std::vector<std::string_view> grouped_;
  std::vector<size_t> start_;  // group p is grouped_[start_[p], start_[p + 1])
};

// The names of prefix's group (see PrefixGroups) that are the prefix
// followed by "*" and then the extension (any_middle), or the prefix and the
// extension alone, without regard to case; in the listing's order. found is
// emptied first (its room is kept from one prefix to the next).
void matching(const std::vector<std::string>& names, std::span<const std::string_view> beginning,
              const std::string& prefix, std::string_view extension, bool any_middle,
              std::vector<std::string_view>& found) {
  found.clear();
  if (has_wildcards(prefix)) {
    // A prefix with wildcards of its own: every name is matched as a pattern.
    const std::string pattern = prefix + (any_middle ? "*" : "") + std::string(extension);
    for (const std::string& n : names)
      if (wildcard_match(pattern, n)) found.push_back(n);
    std::sort(found.begin(), found.end(), listed_before);
    return;
  }
  for (std::string_view n : beginning) {
    const size_t rest = n.size() - prefix.size();
    if (any_middle ? rest >= extension.size() : rest == extension.size())
      if (iequals(n.substr(n.size() - extension.size()), extension)) found.push_back(n);
  }
}

// The label of an allocation file: the category whose file name is the
// prefix followed by the category's suffix, else the plain label. The
// suffixes are folded once, and the rest of each name once, so that the
// categories are told apart by plain comparisons.
class AllocLabels {
 public:
  AllocLabels() {
    for (int j = 1; j <= 16; ++j) {
      folded_suffixes_[j - 1] = fold(alloc_suffix(j));
      labels_[j - 1] = alloc_label(j);
    }
  }
  const std::string& operator()(const std::string& prefix, std::string_view name) {
    const std::string_view rest = name.substr(prefix.size());
    rest_.resize(rest.size());
    for (size_t k = 0; k < rest.size(); ++k) rest_[k] = cp1252_upper(rest[k]);
    for (size_t j = 0; j < 16; ++j)
      if (rest_ == folded_suffixes_[j]) return labels_[j];
    return plain_;
  }

 private:
  std::array<std::string, 16> folded_suffixes_, labels_;
  std::string plain_ = plain_alloc_label;
  std::string rest_;  // the folded rest of the last name
};

// Room for the entries of every group: a list built at once grows once.
void reserve_for(AllocList& list, const PrefixGroups& groups, size_t prefixes) {
  size_t room = 0;
  for (size_t p = 0; p < prefixes; ++p) room += groups[p].size();
  list.reserve(room);
}

void add_entry(AllocList& list, const std::string& descriptor, const std::string& dir,
               std::string_view name) {
  auto entry = std::make_shared<AllocCls>();
  entry->descriptor = descriptor;
  entry->allocfile.reserve(dir.size() + name.size());
  entry->allocfile.append(dir).append(name);
  const std::string& key = entry->allocfile;
  list.add(std::move(entry), key);
}

}  // namespace

void pop_alloc(Scenario& s, Host& host) {
  // join_path with an empty name gives the folder text with its separator.
  const std::string alloc_dir = join_path(join_path(s.data_dir, "ALLOCATE"), "");
  const std::string pop_dir = join_path(join_path(s.data_dir, "POP"), "");
  try {
    const std::vector<std::string> prefixes = region_prefixes(s);
    clear_list(s.alloc_files_work);
    clear_list(s.pop_files_work);
    const std::vector<std::string> alloc_names = read_folder(alloc_dir);
    const std::vector<std::string> pop_names = read_folder(pop_dir);
    const PrefixGroups alloc_groups(alloc_names, prefixes);
    const PrefixGroups pop_groups(pop_names, prefixes);
    reserve_for(s.alloc_files_work, alloc_groups, prefixes.size());
    reserve_for(s.pop_files_work, pop_groups, prefixes.size());
    AllocLabels label;
    const std::string pop_descriptor = pop_label;
    std::vector<std::string_view> found;
    for (size_t i = 0; i < prefixes.size(); ++i) {
      const std::string& p = prefixes[i];
      matching(alloc_names, alloc_groups[i], p, ".alo", true, found);
      for (std::string_view f : found) add_entry(s.alloc_files_work, label(p, f), alloc_dir, f);
      matching(pop_names, pop_groups[i], p, ".pop", false, found);
      for (std::string_view f : found) add_entry(s.pop_files_work, pop_descriptor, pop_dir, f);
    }
  } catch (const HostError&) {
    host.message("pop_alloc error " + alloc_dir + " " + pop_dir, MsgKind::Plain, s.app_title);
    return;
  }
  copy_alloc_list(s.alloc_files_work, s.alloc_files);
  copy_alloc_list(s.pop_files_work, s.pop_files);
  s.pop_changed = true;
  s.alloc_changed = true;
}

}  // namespace cv
