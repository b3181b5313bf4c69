/*
 * Tells what kind of database a path holds and when it last changed. Both entry points first go
 * through stat_or_throw, so a missing file, a folder or a device gives the same DbError from
 * either.
 */
#include "platform/db/db_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/db/db_errors.h"

namespace cv::db {
namespace {

struct stat stat_or_throw(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == EACCES) throw cannot_open_error();
    // ENOTDIR means that a part of the path before the last is not a folder, as in "a.mdb/b".
    if (errno == ENOTDIR) throw invalid_path_error();
    throw file_not_found_error();
  }
  if (S_ISDIR(st.st_mode)) throw invalid_path_error();
  if (!S_ISREG(st.st_mode)) throw unrecognized_format_error();
  return st;
}

bool header_has(const char* header, size_t got, size_t at, const char* magic, size_t len) {
  // The length is tested first, so a file shorter than the magic never matches. The explicit len
  // lets the magic contain NUL bytes.
  return got >= at + len && std::memcmp(header + at, magic, len) == 0;
}

}  // namespace

FileStamp file_stamp(const std::string& path) {
  const struct stat st = stat_or_throw(path);
  // Seconds are widened before multiplying; 2 s and 500,000,000 ns give 2,500,000,000.
  return {static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// SQLite: "SQLite format 3" and a NUL at offset 0. Jet and ACE: the bytes
// 00 01 00 00, then "Standard Jet DB" or "Standard ACE DB" and a NUL; the
// byte at 0x14 is the version (0 Jet 3, 1 Jet 4, 2 and up ACE).
DbFormat detect_db_format(const std::string& path) {
  // Called for its checks only. It must come before the open, which on a named pipe would wait for
  // a writer.
  stat_or_throw(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw cannot_open_error();
  char header[32] = {};
  in.read(header, sizeof header);
  const auto got = static_cast<size_t>(in.gcount());
  if (header_has(header, got, 0, "SQLite format 3\0", 16)) return DbFormat::Sqlite;
  // Byte 0x14 is the 21st, so at least 0x15 bytes must have been read before the version is used.
  if (!header_has(header, got, 0, "\0\1\0\0", 4) || got < 0x15) return DbFormat::Unknown;
  const bool jet = header_has(header, got, 4, "Standard Jet DB\0", 16);
  const bool ace = header_has(header, got, 4, "Standard ACE DB\0", 16);
  if (!jet && !ace) return DbFormat::Unknown;
  const auto version = static_cast<unsigned char>(header[0x14]);
  // The ACE name decides by itself, whatever the version byte; a Jet name with version 2 or more
  // counts as ACE too.
  if (ace || version >= 2) return DbFormat::Ace;
  return version == 0 ? DbFormat::Jet3 : DbFormat::Jet4;
}

const char* format_name(DbFormat f) {
  switch (f) {
    case DbFormat::Sqlite: return "SQLite";
    case DbFormat::Jet3: return "Jet 3";
    case DbFormat::Jet4: return "Jet 4";
    case DbFormat::Ace: return "ACE";
    default: return "unknown";
  }
}

}  // namespace cv::db
