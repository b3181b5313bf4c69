#include "state/pop_alloc.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
  if (!native_path(dir)) throw HostError(err::path_not_found);
  return folder_files_unsorted(dir);
}

bool has_wildcards(const std::string& prefix) {
  return prefix.find_first_of("*?") != std::string::npos;
}

// For each prefix, the names of a folder that begin with it without regard
// to case, in the order of a listing. Each name is looked up once for every
// length of prefix (the prefixes are mostly of one length), and only the few
// names of each prefix are sorted. A prefix with wildcards of its own keeps
// no names here: it is matched as a pattern.
std::vector<std::vector<std::string_view>> names_by_prefix(
    const std::vector<std::string>& names, const std::vector<std::string>& prefixes) {
  std::vector<std::vector<std::string_view>> found(prefixes.size());
  std::unordered_map<std::string, std::vector<size_t>> by_folded;
  std::vector<size_t> lengths;
  for (size_t p = 0; p < prefixes.size(); ++p) {
    if (has_wildcards(prefixes[p])) continue;
    by_folded[fold(prefixes[p])].push_back(p);
    if (std::find(lengths.begin(), lengths.end(), prefixes[p].size()) == lengths.end())
      lengths.push_back(prefixes[p].size());
  }
  std::string head;
  for (const std::string& n : names) {
    for (size_t length : lengths) {
      if (n.size() < length) continue;
      head.resize(length);
      for (size_t k = 0; k < length; ++k) head[k] = cp1252_upper(n[k]);
      const auto it = by_folded.find(head);
      if (it == by_folded.end()) continue;
      for (size_t p : it->second) found[p].push_back(n);
    }
  }
  for (auto& list : found) std::sort(list.begin(), list.end(), listed_before);
  return found;
}

// The names of prefix's list (see names_by_prefix) that are the prefix
// followed by "*" and then the extension (any_middle), or the prefix and the
// extension alone, without regard to case; in the listing's order.
std::vector<std::string_view> matching(const std::vector<std::string>& names,
                                       const std::vector<std::string_view>& beginning,
                                       const std::string& prefix, std::string_view extension,
                                       bool any_middle) {
  std::vector<std::string_view> found;
  if (has_wildcards(prefix)) {
    // A prefix with wildcards of its own: every name is matched as a pattern.
    const std::string pattern = prefix + (any_middle ? "*" : "") + std::string(extension);
    for (const std::string& n : names)
      if (wildcard_match(pattern, n)) found.push_back(n);
    std::sort(found.begin(), found.end(), listed_before);
    return found;
  }
  for (std::string_view n : beginning) {
    const size_t rest = n.size() - prefix.size();
    if (any_middle ? rest >= extension.size() : rest == extension.size())
      if (iequals(n.substr(n.size() - extension.size()), extension)) found.push_back(n);
  }
  return found;
}

// The label of an allocation file: the category whose file name is the
// prefix followed by the category's suffix, else the plain label.
class AllocLabels {
 public:
  AllocLabels() {
    for (int j = 1; j <= 16; ++j) {
      suffixes_[j - 1] = alloc_suffix(j);
      labels_[j - 1] = alloc_label(j);
    }
  }
  const std::string& operator()(const std::string& prefix, std::string_view name) const {
    const std::string_view rest = name.substr(prefix.size());
    for (size_t j = 0; j < 16; ++j)
      if (iequals(rest, suffixes_[j])) return labels_[j];
    return plain_;
  }

 private:
  std::array<std::string, 16> suffixes_, labels_;
  std::string plain_ = plain_alloc_label;
};

void add_entry(AllocList& list, const std::string& descriptor, std::string file) {
  auto entry = std::make_shared<AllocCls>(AllocCls{descriptor, std::move(file)});
  const std::string& key = entry->allocfile;
  list.add(entry, key);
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
    const auto alloc_by_prefix = names_by_prefix(alloc_names, prefixes);
    const auto pop_by_prefix = names_by_prefix(pop_names, prefixes);
    const AllocLabels label;
    const std::string pop_descriptor = pop_label;
    for (size_t i = 0; i < prefixes.size(); ++i) {
      const std::string& p = prefixes[i];
      for (std::string_view f : matching(alloc_names, alloc_by_prefix[i], p, ".alo", true))
        add_entry(s.alloc_files_work, label(p, f), alloc_dir + std::string(f));
      for (std::string_view f : matching(pop_names, pop_by_prefix[i], p, ".pop", false))
        add_entry(s.pop_files_work, pop_descriptor, pop_dir + std::string(f));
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
