#include "state/pop_alloc.h"

#include <memory>
#include <string>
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

// The label of an allocation file: the category whose file name is the
// prefix followed by the category's suffix, else the plain label.
std::string alloc_descriptor(const std::string& prefix, const std::string& name) {
  for (int j = 1; j <= 16; ++j)
    if (iequals(name, prefix + alloc_suffix(j))) return alloc_label(j);
  return plain_alloc_label;
}

std::vector<std::string> region_prefixes(const Scenario& s) {
  if (s.dlg_level == 0 || s.dlg_level == 3) return {"US"};
  std::vector<std::string> prefixes;
  for (size_t i = 0; i < s.selected_states.size(); ++i) prefixes.push_back(s.selected_states[i]);
  return prefixes;
}

// The files of a folder matching a pattern; a folder text whose drive
// cannot be mapped is a fault (as a missing device is), a folder that does
// not exist simply has no files.
std::vector<std::string> folder_files(const std::string& dir, const std::string& pattern) {
  if (!native_path(dir)) throw HostError(err::path_not_found);
  return list_files(dir, pattern);
}

void add_entry(AllocList& list, std::string descriptor, std::string file) {
  auto entry = std::make_shared<AllocCls>(AllocCls{std::move(descriptor), std::move(file)});
  std::string key = entry->allocfile;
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
    for (const std::string& p : prefixes) {
      for (const std::string& f : folder_files(alloc_dir, p + "*.alo"))
        add_entry(s.alloc_files_work, alloc_descriptor(p, f), alloc_dir + f);
      for (const std::string& f : folder_files(pop_dir, p + ".pop"))
        add_entry(s.pop_files_work, pop_label, pop_dir + f);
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
