#include "state/pop_alloc.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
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
  return folder_files(dir);
}

// The names of a folder's sorted list that match prefix followed by "*"
// and then the extension (any_middle), or prefix and the extension alone,
// without regard to case; in the list's order. The list is sorted without
// regard to case, so the names that begin with the prefix lie together.
std::vector<std::string_view> matching(const std::vector<std::string>& names,
                                       const std::string& prefix, std::string_view extension,
                                       bool any_middle) {
  std::vector<std::string_view> found;
  auto keep = [&](const std::string& n) {
    const size_t rest = n.size() >= prefix.size() ? n.size() - prefix.size() : 0;
    if (any_middle ? rest >= extension.size() : rest == extension.size())
      if (iequals(std::string_view(n).substr(n.size() - extension.size()), extension))
        found.push_back(n);
  };
  if (prefix.find_first_of("*?") != std::string::npos) {
    // A prefix with wildcards of its own: every name is matched as a pattern.
    const std::string pattern = prefix + (any_middle ? "*" : "") + std::string(extension);
    for (const std::string& n : names)
      if (wildcard_match(pattern, n)) found.push_back(n);
    return found;
  }
  auto it = std::lower_bound(
      names.begin(), names.end(), prefix,
      [](const std::string& n, const std::string& p) { return compare_ignoring_case(n, p) < 0; });
  for (; it != names.end() && starts_with_ignoring_case(*it, prefix); ++it) keep(*it);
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
    const AllocLabels label;
    const std::string pop_descriptor = pop_label;
    for (const std::string& p : prefixes) {
      for (std::string_view f : matching(alloc_names, p, ".alo", true))
        add_entry(s.alloc_files_work, label(p, f), alloc_dir + std::string(f));
      for (std::string_view f : matching(pop_names, p, ".pop", false))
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
