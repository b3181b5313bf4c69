// File system access for path texts as the program holds them: Windows-style
// texts from option files ("C:\MODEL\DATA\x.alo", "outputs\run.msg") and
// native ones ("/home/ann/model"). Every function resolves its path first:
// separators, drive letters through the drive map, and components that do not
// exist as spelled matched without regard to case.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace cv {

// Path texts are Windows-1252 like every text of the scenario; native paths
// are the file system's bytes (UTF-8). native_path converts one way and
// path_text the other.
//
// The native path a path text names. Relative texts stay relative (to the
// current directory). nullopt when a drive letter cannot be mapped, and for
// a text that holds a NUL byte, which no file name can hold.
std::optional<std::string> native_path(const std::string& path_text);

// The path text (Windows-1252) of a native path, e.g. a directory the host
// reports, so it can be stored and joined like any other path text.
std::string path_text(const std::string& native);

enum class FileKind { File, Directory };
// Part of the start-up checks: kind File matches ordinary files only, kind
// Directory matches directories and ordinary files.
bool file_exists(const std::string& path_text, FileKind kind);
bool is_directory(const std::string& path_text);

struct FileInfo {
  long long size = 0;
  std::time_t modified = 0;
};
std::optional<FileInfo> file_info(const std::string& path_text);

// The names of the ordinary, not hidden, files in dir, read in one pass and
// sorted by name without regard to case (names equal but for case in byte
// order), so that what the program lists or writes never depends on the
// order the file system keeps its entries in. Empty when dir cannot be
// read.
std::vector<std::string> folder_files(const std::string& dir_text);
// The same names in the order the file system keeps them, for a caller that
// sorts only the few it keeps (with listed_before).
std::vector<std::string> folder_files_unsorted(const std::string& dir_text);
// The same for a folder already resolved by native_path (resolving is the
// dearer part of listing a small folder).
std::vector<std::string> native_folder_files_unsorted(const std::string& native_dir);
// The order of folder_files: by name without regard to case, names equal
// but for case in byte order.
inline bool listed_before(std::string_view a, std::string_view b) {
  const int c = compare_ignoring_case(a, b);
  return c != 0 ? c < 0 : a < b;
}

// The names of folder_files that match a pattern with '*' and '?' (without
// regard to case), in the same order.
std::vector<std::string> list_files(const std::string& dir_text, const std::string& pattern);

// Whether two native paths name the same file: the same file system entry
// (links followed) when both exist, else the same path once the folders on
// the way are resolved (a file about to be created).
bool same_file(const std::string& native_a, const std::string& native_b);
// Whether two stat results describe one file system entry (device and
// inode); what same_file compares when both paths exist.
bool same_entry(const struct stat& a, const struct stat& b);

// The run time's number for a failed file operation (errno): "Path not
// found" for a missing folder, "Permission denied", "Disk full", "Path/File
// access error" for a folder where a file is wanted, "Device I/O error" for
// anything else. A missing file is "File not found" when it was to be read
// and "Path not found" when it was to be created (its folder is missing).
enum class FileUse { Reading, Creating };
int file_error_number(int errno_value, FileUse use);

// Wildcard match of '*' and '?' without regard to case.
bool wildcard_match(const std::string& pattern, const std::string& name);

// Drive letter mapping ("C:" -> native directory): the Wine prefix's
// dosdevices links ($WINEPREFIX, default ~/.wine) or CVGUI_DRIVE_<X>.
std::optional<std::string> drive_root(char letter);

}  // namespace cv
