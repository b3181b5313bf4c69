// What a reports database file is, told by its content and not by its name,
// and the stamp (size and modification time) that says when it changed.
#pragma once

#include <cstdint>
#include <string>

namespace cv::db {

enum class DbFormat { Sqlite, Jet3, Jet4, Ace, Unknown };

struct FileStamp {
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// Reads the file's header. Throws DbError when the file is missing, is not
// an ordinary file or cannot be read.
DbFormat detect_db_format(const std::string& native_path);
FileStamp file_stamp(const std::string& native_path);  // throws DbError
const char* format_name(DbFormat f);

}  // namespace cv::db
