/*
 * Folds, compares, trims, splits and converts the program's byte strings. Case work goes through
 * two 256-entry tables built from one mapping function each, and the comparisons here fold to
 * upper case with the first of them. Both conversions to and from UTF-8 use the same list of 32
 * code points for bytes 0x80-0x9F, one by index and the other by search. The functions keep no
 * state between calls, and those that return text return a new string, so a result does not depend
 * on the view passed in.
 */
#include "base/text.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace cv {
namespace {

// Plain char may be signed, which would make a byte such as 0xE9 negative and spoil the range
// tests, shifts and table indexes made with it.
unsigned char uc(char c) {
  return static_cast<unsigned char>(c);
}

// Windows-1252 code points 0x80-0x9F as Unicode. The five bytes the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are carried as the
// control characters of the same number, so they come back as they were.
const char16_t cp1252_high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The lead byte tells the length and each later byte carries six bits. 0xE9 takes two bytes: 0xC0
// | 3 and 0x80 | 0x29, that is C3 A9. 0x20AC takes three: E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

namespace {

// The case mapping of Windows-1252: ASCII letters, the accented letters
// 0xC0-0xDE / 0xE0-0xFE (not the signs at 0xD7 and 0xF7), and the pairs
// 0x8A/0x9A, 0x8C/0x9C, 0x8E/0x9E and 0x9F/0xFF.
constexpr unsigned char upper_of(unsigned u) {
  if (u >= 'a' && u <= 'z') return static_cast<unsigned char>(u - 32);
  // 0xFF is left out of the range because 32 less would be 0xDF, a different letter; its capital
  // is 0x9F, given below. This mapping must also agree with the ASCII shortcut in FoldedKeyHash,
  // or keys that compare equal would hash apart.
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<unsigned char>(u - 32);
  switch (u) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return static_cast<unsigned char>(u);
  }
}

// The inverse of upper_of for every letter that has a pair. 0xDF has none and stays as it is in
// both directions.
constexpr unsigned char lower_of(unsigned u) {
  if (u >= 'A' && u <= 'Z') return static_cast<unsigned char>(u + 32);
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<unsigned char>(u + 32);
  switch (u) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return static_cast<unsigned char>(u);
  }
}

// The mapping is a template argument, so each table has its own instance and can be computed at
// compile time.
template <unsigned char (*F)(unsigned)>
constexpr std::array<unsigned char, 256> table_of() {
  std::array<unsigned char, 256> t{};
  for (unsigned u = 0; u < 256; ++u) t[u] = F(u);
  return t;
}

}  // namespace

// Tables, so that folding a text costs a load per character.
const std::array<unsigned char, 256> cp1252_upper_table = table_of<upper_of>();
// The initializer is a constant expression, so both tables are filled before any dynamic
// initialization runs and other static objects may fold text while they are built.
const std::array<unsigned char, 256> cp1252_lower_table = table_of<lower_of>();

namespace {

// One byte maps to one byte, so the result has the length of s and can be sized at once.
std::string mapped(std::string_view s, const std::array<unsigned char, 256>& table) {
  std::string r(s.size(), '\0');
  const unsigned char* t = table.data();
  const auto* from = reinterpret_cast<const unsigned char*>(s.data());
  char* to = r.data();
  for (size_t i = 0; i < s.size(); ++i) to[i] = static_cast<char>(t[from[i]]);
  return r;
}

}  // namespace

std::string upper(std::string_view s) {
  return mapped(s, cp1252_upper_table);
}

std::string lower(std::string_view s) {
  return mapped(s, cp1252_lower_table);
}

bool iequals(std::string_view a, std::string_view b) {
  // Folding never changes a length, so texts of different sizes cannot be equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (cp1252_upper(a[i]) != cp1252_upper(b[i])) return false;
  return true;
}

bool starts_with_ignoring_case(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

// Blanks here are spaces alone; tabs and line ends stay. A text of nothing but spaces becomes
// empty.
std::string trim_left(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

std::string trim_right(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

std::string trim(std::string_view s) {
  return trim_right(trim_left(s));
}

bool starts_with(std::string_view s, std::string_view prefix) {
  // substr stops at the end of s, so an s shorter than the prefix compares unequal instead of
  // failing.
  return s.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view s, std::string_view part) {
  // An empty part is found at position 0, so every text contains it.
  return s.find(part) != std::string_view::npos;
}

std::string pad_right(std::string_view s, size_t width) {
  std::string r(s);
  if (r.size() < width) r.append(width - r.size(), ' ');
  return r;
}

std::string packet_value(std::string_view line) {
  size_t colon = line.find(':');
  // Later colons belong to the value: "a: b:c" gives "B:C".
  std::string_view v = colon == std::string_view::npos ? line : line.substr(colon + 1);
  return trim(upper(v));
}

namespace {
size_t last_separator(std::string_view path) {
  return path.find_last_of("\\/");
}
}  // namespace

std::string file_part(std::string_view path) {
  // A path that ends in a separator has an empty file part, and one without a separator is all
  // file part.
  size_t p = last_separator(path);
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string dir_part(std::string_view path) {
  size_t p = last_separator(path);
  if (p == std::string_view::npos) return std::string();
  // A native file at the root lies in "/", which names that folder; the
  // empty text is the current folder.
  if (p == 0 && path[0] == '/') return "/";
  return std::string(path.substr(0, p));
}

std::string join_path(std::string_view dir, std::string_view name) {
  // No folder is the current folder: the name alone. A folder that ends in
  // a separator (the root "/", "C:\\") takes the name without another.
  if (dir.empty()) return std::string(name);
  std::string r(dir);
  // The first character of dir decides the separator: "/a" and "b" give "/a/b", while "C:\a" and
  // "b" give "C:\a\b".
  if (r.back() != '/' && r.back() != '\\') r += dir[0] == '/' ? '/' : '\\';
  r += name;
  return r;
}

bool is_absolute_path(std::string_view path) {
  if (!path.empty() && path[0] == '/') return true;
  // The drive alone is enough, so "C:x" counts as absolute although no separator follows the
  // colon.
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string cp1252_to_utf8(std::string_view s) {
  std::string out;
  // A lower bound: bytes from 0x80 up grow to two or three each.
  out.reserve(s.size());
  for (char c : s) {
    unsigned char u = uc(c);
    if (u < 0x80)
      out += c;
    else if (u < 0xA0)
      append_utf8(out, cp1252_high[u - 0x80]);
    else
      append_utf8(out, u);
  }
  return out;
}

std::string utf8_to_cp1252(std::string_view s) {
  // Plain ASCII (most names of files) is the same text in both.
  const auto high = std::find_if(s.begin(), s.end(), [](char c) { return uc(c) >= 0x80; });
  std::string out(s.begin(), high);
  out.reserve(s.size());
  // The ASCII start was copied byte for byte, so its length is also the place in s to go on from.
  for (size_t i = out.size(); i < s.size();) {
    unsigned char c = uc(s[i]);
    char32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c >> 5) == 6 && i + 1 < s.size()) {
      cp = ((c & 0x1F) << 6) | (uc(s[i + 1]) & 0x3F);
      len = 2;
    } else if ((c >> 4) == 14 && i + 2 < s.size()) {
      cp = ((c & 0x0F) << 12) | ((uc(s[i + 1]) & 0x3F) << 6) | (uc(s[i + 2]) & 0x3F);
      len = 3;
    } else if ((c >> 3) == 30 && i + 3 < s.size()) {
      cp = ((c & 0x07) << 18) | ((uc(s[i + 1]) & 0x3F) << 12) | ((uc(s[i + 2]) & 0x3F) << 6) |
           (uc(s[i + 3]) & 0x3F);
      len = 4;
    } else {
      // A byte that cannot begin a sequence, or whose sequence would run past the end, becomes
      // '?'. Stepping over that byte alone lets decoding resume at the next one.
      out += '?';
      ++i;
      continue;
    }
    i += len;
    // These code points have the same number in both encodings. 0x80-0x9F do not, and go through
    // the table.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    // U+20AC is found at k = 0 and gives byte 0x80. A code point that the table lacks keeps the
    // '?'.
    char mapped = '?';
    for (int k = 0; k < 32; ++k)
      if (cp1252_high[k] == cp) mapped = static_cast<char>(0x80 + k);
    out += mapped;
  }
  return out;
}

std::string strip_accelerator(std::string_view caption) {
  size_t amp = caption.find('&');
  if (amp == std::string_view::npos) return std::string(caption);
  // Later markers stay: "A&&B" becomes "A&B".
  return std::string(caption.substr(0, amp)) + std::string(caption.substr(amp + 1));
}

bool is_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = uc(s[i]);
    size_t len;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c >> 5) == 6) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c >> 4) == 14) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c >> 3) == 30) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Checked before the loop below, which reads all len bytes.
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char t = uc(s[i + k]);
      if ((t >> 6) != 2) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // The smallest code point that needs each length, indexed by len. C0 80 decodes to 0, which is
    // below 0x80, so this longer form is refused.
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string clock_text(long long seconds) {
  const long long s = seconds < 0 ? 0 : seconds;
  char buf[48];
  // Hours appear from 3600 on: 3599 gives "59:59" and 3661 gives "1:01:01".
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
  return buf;
}

}  // namespace cv
