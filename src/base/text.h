// Text helpers for the program's byte strings. Every text of the scenario is a
// Windows-1252 byte string, exactly as read; case mapping follows that code page.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace cv {

extern const std::array<unsigned char, 256> cp1252_upper_table;
extern const std::array<unsigned char, 256> cp1252_lower_table;
inline char cp1252_upper(char c) {
  return static_cast<char>(cp1252_upper_table[static_cast<unsigned char>(c)]);
}
inline char cp1252_lower(char c) {
  return static_cast<char>(cp1252_lower_table[static_cast<unsigned char>(c)]);
}
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// Folds a text for comparisons without regard to case.
inline std::string fold(std::string_view s) {
  return upper(s);
}
bool iequals(std::string_view a, std::string_view b);
// Orders texts without regard to case: negative, zero or positive as a
// comes before, with or after b once both are folded. Inline, and bytes
// equal as they stand are not folded: sorting names calls it often, and
// names that sort side by side begin alike.
inline int compare_ignoring_case(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const auto ca = static_cast<unsigned char>(cp1252_upper(a[i]));
    const auto cb = static_cast<unsigned char>(cp1252_upper(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
// Whether s begins with prefix, without regard to case.
bool starts_with_ignoring_case(std::string_view s, std::string_view prefix);

std::string trim(std::string_view s);        // blanks at both ends
std::string trim_left(std::string_view s);   // leading blanks
std::string trim_right(std::string_view s);  // trailing blanks
bool starts_with(std::string_view s, std::string_view prefix);
bool contains(std::string_view s, std::string_view part);

// Pads s with blanks on the right up to width (never shortens).
std::string pad_right(std::string_view s, size_t width);

// A menu caption without its accelerator marker: the first '&' is removed
// ("C&rankcase" -> "Crankcase", "&THC exhaust" -> "THC exhaust").
std::string strip_accelerator(std::string_view caption);

// Text after the first ':' of the line (the whole line when it has none),
// upper-cased and stripped of blanks at both ends.
std::string packet_value(std::string_view line);

// A path text uses '\' or '/' as separator; these split at the last of either.
// Every path is built from one rule: the empty directory is the current
// folder, so join_path("", name) is name, and a native file at the root has
// the directory "/" (dir_part("/x.opt") is "/", join_path("/", "x.opt") is
// "/x.opt"), so join_path(dir_part(p), file_part(p)) names p again.
std::string file_part(std::string_view path);
std::string dir_part(std::string_view path);
// Joins a directory text and a name: a native directory (beginning with '/')
// is joined with '/', any other with '\'; a directory that ends with a
// separator is not given a second one.
std::string join_path(std::string_view dir, std::string_view name);
// True when the path has a drive ("X:") or begins with '/'. A Windows text
// that begins with '\' has no drive, so it counts as relative.
bool is_absolute_path(std::string_view path);

// A length of time as a clock shows it: "0:07", "12:34", "1:02:03".
// Negative seconds count as 0.
std::string clock_text(long long seconds);

// Conversions at the widget and terminal boundary.
std::string cp1252_to_utf8(std::string_view s);
std::string utf8_to_cp1252(std::string_view s);
// Whether s is well-formed UTF-8 (shortest forms, no surrogates, nothing
// above U+10FFFF). Plain ASCII is.
bool is_utf8(std::string_view s);

}  // namespace cv
