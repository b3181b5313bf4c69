/*
 * Runs the dialog through the run methods a subclass supplies, stores a confirmed choice in the
 * public fields, and splits filter text into entries.
 */
#include "platform/file_chooser.h"

#include "base/errors.h"
#include "base/text.h"

namespace cv {

std::vector<std::string> FileChooser::run_many() {
  std::optional<std::string> chosen = run(false);
  if (!chosen) return {};
  return {*chosen};
}

void FileChooser::show(bool save) {
  std::vector<std::string> chosen;
  if (!save && (Flags & chooser_flags::allow_multi_select)) {
    chosen = run_many();
  } else if (std::optional<std::string> one = run(save)) {
    chosen = {*one};
  }
  if (chosen.empty()) {
    // The fields are still untouched here, so a cancel keeps the earlier choice whether or not it
    // throws.
    if (CancelError) throw HostError(err::dialog_cancelled);
    return;
  }
  FileNames = chosen;
  FileName = chosen.front();
  FileTitle = file_part(FileName);
}

std::string chosen_dir(const std::string& path) {
  return dir_part(path);
}

std::vector<FilterEntry> parse_filter(const std::string& filter) {
  std::vector<std::string> items;
  size_t start = 0;
  while (true) {
    size_t bar = filter.find('|', start);
    items.push_back(
        filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<FilterEntry> entries;
  // Items are taken in pairs and a last one without a partner is dropped: "Text|*.txt;*.log|All"
  // gives one entry with patterns "*.txt" and "*.log", and an empty filter gives none.
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    FilterEntry e;
    e.description = trim(items[i]);
    std::string pats = items[i + 1];
    for (char& c : pats)
      if (c == ';') c = ' ';
    size_t p = 0;
    while (p < pats.size()) {
      size_t q = pats.find(' ', p);
      if (q == std::string::npos) q = pats.size();
      // Skips the empty pieces that doubled or leading separators leave.
      if (q > p) e.patterns.push_back(pats.substr(p, q - p));
      p = q + 1;
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace cv
