// The lines of a text file of any size, for the viewer: a worker thread
// finds where each line starts while the window goes on; the window reads
// only the lines it shows, straight from the file. Plain C++, no Qt.
//
// The file is read with pread, never mapped: the model may truncate or
// rewrite its message file while it is shown, and a mapped file that
// shrinks faults on access.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace cv {

class TextFileIndex {
 public:
  explicit TextFileIndex(std::string native_path);
  ~TextFileIndex();
  TextFileIndex(const TextFileIndex&) = delete;
  TextFileIndex& operator=(const TextFileIndex&) = delete;

  // Indexes the file anew in the background. A file that only grew since
  // the last index (same file, larger) is indexed on from where the last
  // one ended, so a log being written is followed cheaply.
  void load();

  struct Progress {
    uint64_t indexed = 0;  // bytes indexed so far
    uint64_t size = 0;     // the file's size when indexing began
    size_t lines = 0;      // complete and partial lines found so far
    size_t longest = 0;    // longest line seen, in bytes
    bool done = false;
    int error = 0;  // errno of a failed open or read; 0 when none
  };
  Progress progress() const;

  // Lines [first, first + count) of what is indexed, without their line
  // ends, each cut at max_bytes. Fewer when the file ends sooner.
  std::vector<std::string> lines(size_t first, size_t count, size_t max_bytes) const;
  // The line that holds byte offset pos.
  size_t line_of(uint64_t pos) const;
  uint64_t line_start(size_t line) const;

  // A match of a search: the line and the byte column within it.
  struct Match {
    size_t line;
    size_t column;
  };
  // Searches the indexed text for needle (Windows-1252 bytes), from just
  // after (line, column) forwards or from just before it backwards,
  // wrapping around once. Case counts only when match_case. Runs on the
  // caller's thread; stops early, returning nullopt, when cancel is set.
  std::optional<Match> find(std::string_view needle, Match from, bool forward, bool match_case,
                            const std::atomic<bool>& cancel) const;

  const std::string& path() const { return path_; }

 private:
  void stop_worker();
  void index_from(uint64_t start, size_t kept_lines);
  // Reads [pos, pos + n) of the file; fewer bytes at its end.
  std::string read_range(uint64_t pos, size_t n) const;
  std::optional<Match> find_in(std::string_view needle, uint64_t begin, uint64_t end, bool forward,
                               bool match_case, const std::atomic<bool>& cancel) const;

  std::string path_;
  int fd_ = -1;
  uint64_t inode_ = 0;

  mutable std::mutex mutex_;
  std::vector<uint64_t> starts_;  // where each line begins
  Progress progress_;
  std::string tail_;  // the last bytes indexed, to recognise a file that only grew

  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace cv
