// The text and path helpers everything else builds on: case mapping, the
// Windows-1252 codec, packet_value, path splitting, wildcard matching, the
// file chooser's filter parsing and the keyed collection. Besides crashes it
// checks the properties callers rely on.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/keyed_list.h"
#include "base/text.h"
#include "platform/file_chooser.h"
#include "platform/fs.h"
#include "support/fuzz_support.h"

using cv::fuzz::check;

namespace {

// Windows-1252 assigns no character to these five byte values, so text_properties asks for an
// exact round trip only of texts without them.
bool undefined_cp1252(unsigned char c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

void text_properties(const std::string& s) {
  std::string up = cv::upper(s), lo = cv::lower(s);
  check(up.size() == s.size() && lo.size() == s.size(), "case mapping keeps the length");
  check(cv::iequals(s, up) && cv::iequals(s, lo), "a text equals its case-mapped forms");
  // Holds only if each letter that lower changes is brought back by upper, so the two mappings
  // must cover the same pairs.
  check(cv::upper(lo) == up, "upper(lower(s)) == upper(s)");

  std::string v = cv::packet_value(s);
  check(v == cv::upper(v), "packet_value is upper case");
  // front and back need a non-empty string, so the empty result is accepted first; only blanks at
  // the ends are tested here, not other white space.
  check(v.empty() || (v.front() != ' ' && v.back() != ' '), "packet_value is stripped");

  std::string t = cv::trim(s);
  check(t.size() <= s.size() && cv::contains(s, t), "trim yields a part of the text");
  check(cv::pad_right(s, s.size() + 5).size() == s.size() + 5, "pad_right pads");
  check(cv::pad_right(s, 0) == s, "pad_right never shortens");

  std::string f = cv::file_part(s), d = cv::dir_part(s);
  check(f.find_first_of("\\/") == std::string::npos, "file_part holds no separator");
  // A lone leading slash is a case of its own because the folder is the separator itself: "/a"
  // splits into "/" and "a", and the length sum below would give 1 + 1 + 1 = 3 for a text of 2. A
  // lone leading backslash, as in "\a", takes the next branch, with an empty folder and 0 + 1 + 1
  // = 2.
  if (s.find_first_of("\\/") == 0 && s.find_first_of("\\/", 1) == std::string::npos && s[0] == '/')
    check(d == "/" && f == s.substr(1), "a file at the root lies in the folder \"/\"");
  else if (s.find_first_of("\\/") != std::string::npos)
    check(d.size() + 1 + f.size() == s.size() && s.compare(0, d.size(), d) == 0 &&
              s.compare(s.size() - f.size(), f.size(), f) == 0,
          "dir_part + separator + file_part is the path");
  else
    check(d.empty() && f == s, "a path without separator is its own file part");
  // Only the file part is compared, since the joined text may use another separator than s did.
  std::string j = cv::join_path(d, f);
  check(cv::file_part(j) == f, "join_path keeps the file part");

  bool defined = std::none_of(
      s.begin(), s.end(), [](char c) { return undefined_cp1252(static_cast<unsigned char>(c)); });
  std::string utf8 = cv::cp1252_to_utf8(s);
  if (defined) check(cv::utf8_to_cp1252(utf8) == s, "cp1252 -> utf8 -> cp1252 round trip");
  (void)cv::utf8_to_cp1252(s);  // arbitrary bytes as UTF-8: must not crash
}

// A plain recursive matcher with memo, to compare wildcard_match with.
bool reference_match(const std::string& p, const std::string& n, size_t i, size_t k,
                     std::vector<signed char>& memo) {
  // One row of n.size() + 1 cells per pattern position, as k may equal n.size(). A cell is -1
  // until solved, then 0 or 1. The reference stays valid through the recursion because memo is
  // never resized.
  signed char& m = memo[i * (n.size() + 1) + k];
  if (m >= 0) return m;
  bool r;
  // A star either matches nothing (i + 1) or takes one character and stays (k + 1). For "a*" and
  // "ab", the state (1,1) first tries (2,1), which fails with one character left, then (1,2),
  // which leads to (2,2) and succeeds.
  if (i == p.size())
    r = k == n.size();
  else if (p[i] == '*')
    r = reference_match(p, n, i + 1, k, memo) ||
        (k < n.size() && reference_match(p, n, i, k + 1, memo));
  else
    r = k < n.size() && (p[i] == '?' || cv::cp1252_upper(p[i]) == cv::cp1252_upper(n[k])) &&
        reference_match(p, n, i + 1, k + 1, memo);
  m = r;
  return r;
}

void wildcard_properties(const std::string& pattern, const std::string& name) {
  bool got = cv::wildcard_match(pattern, name);
  // The limit bounds the reference's cost: at most 65 * 65 = 4225 cells, and a recursion at most
  // 128 steps deep, since each step advances i or k.
  if (pattern.size() <= 64 && name.size() <= 64) {
    std::vector<signed char> memo((pattern.size() + 1) * (name.size() + 1), -1);
    check(got == reference_match(pattern, name, 0, 0, memo),
          "wildcard_match agrees with reference");
  }
  // This holds even when the name contains '*' or '?', because each of them also matches itself.
  check(cv::wildcard_match(name, name), "a name matches itself");
  check(cv::wildcard_match(pattern, cv::upper(name)) == got, "matching ignores case");
  check(cv::wildcard_match("*", name), "* matches everything");
}

void filter_properties(const std::string& filter) {
  for (const auto& e : cv::parse_filter(filter)) {
    check(e.description.find('|') == std::string::npos, "description holds no bar");
    for (const auto& p : e.patterns)
      check(!p.empty() && p.find_first_of(" |;") == std::string::npos, "pattern is one word");
  }
}

void path_properties(const std::string& text) {
  // Relative texts resolve against the scratch directory (the current one).
  if (cv::is_absolute_path(text) || text.find("..") != std::string::npos) return;
  // The result can be empty, and then there is no path to examine.
  auto p = cv::native_path(text);
  if (p) check(p->find('\\') == std::string::npos, "native paths use '/'");
  (void)cv::file_exists(text, cv::FileKind::File);
  (void)cv::file_info(text);
}

// Runs a script of operations on a keyed list and on a plain model of it.
void keyed_list_script(FuzzedDataProvider& in) {
  cv::KeyedList<std::string> list;
  std::vector<std::string> model;  // keys in order
  auto has = [&](const std::string& k) {
    return std::any_of(model.begin(), model.end(),
                       [&](const std::string& m) { return cv::iequals(m, k); });
  };
  // The cap keeps the model's linear searches cheap, and each round takes input for its operation,
  // so the loop ends.
  while (in.remaining_bytes() > 0 && model.size() < 200) {
    // 0 appends, 1 inserts at a chosen position, 2 removes and 3 looks a key up; a removal from an
    // empty model becomes a lookup, since there is no valid position to draw.
    int op = in.ConsumeIntegralInRange(0, 3);
    std::string key = in.ConsumeRandomLengthString(8);
    if (op <= 1) {
      size_t pos = op == 0 ? list.size() : in.ConsumeIntegralInRange<size_t>(0, list.size());
      // Asked before the insertion, because afterwards the model would hold the key in either
      // case. Keys differing only in case, such as "a" and "A", count as duplicates.
      bool dup = has(key);
      try {
        list.insert_at(pos, std::make_shared<std::string>(key), key);
        check(!dup, "a duplicate key was accepted");
        // Reached only when insert_at did not throw, so a refused key leaves the model as it was.
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(pos), key);
      } catch (const cv::HostError& e) {
        check(dup && e.number() == cv::err::duplicate_key, "only duplicates fail, with 457");
      }
    } else if (op == 2 && !model.empty()) {
      size_t pos = in.ConsumeIntegralInRange<size_t>(0, model.size() - 1);
      list.remove_at(pos);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(pos));
    } else {
      check(list.contains(key) == has(key), "contains agrees with the keys");
    }
    // Also runs after a refused insertion, which must therefore leave the list's size unchanged.
    check(list.size() == model.size(), "size agrees");
  }
  // Each item was stored with its own key as text, so one model entry verifies both the key and
  // the item at that position.
  for (size_t i = 0; i < model.size(); ++i)
    check(list.key(i) == model[i] && list[i] == model[i], "order and items agree");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Relative paths resolve in an empty directory with a few entries of
  // mixed case, so the case-blind resolution has something to find.
  const std::string& dir = cv::fuzz::scratch_dir();
  // The current directory belongs to the whole process, so this one call serves every later input
  // that path_properties resolves.
  if (::chdir(dir.c_str()) != 0) return 0;
  cv::fuzz::write_file(dir + "/Model.OPT", "x");
  ::mkdir((dir + "/Data").c_str(), 0700);
  cv::fuzz::write_file(dir + "/Data/ALLOCATE", "x");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // FuzzedDataProvider takes integers from the end of the data, so the choice of test leaves the
  // text at the front of the input intact.
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: text_properties(in.ConsumeRemainingBytesAsString()); break;
    case 1: {
      // Patterns may exceed the 64 characters the reference matcher accepts; longer ones still go
      // through the checks that need no reference.
      std::string pattern = in.ConsumeRandomLengthString(256);
      wildcard_properties(pattern, in.ConsumeRemainingBytesAsString());
      break;
    }
    case 2: filter_properties(in.ConsumeRemainingBytesAsString()); break;
    case 3: path_properties(in.ConsumeRemainingBytesAsString()); break;
    case 4: keyed_list_script(in); break;
  }
  return 0;
}
