/*
 * Records where each line of a file starts on a worker thread, and answers line, offset and search
 * queries from those offsets with positioned reads. load() joins the previous worker, decides
 * between indexing anew and carrying on, and starts index_from(), which publishes its results
 * under mutex_ after each chunk. Queries copy the offsets they need under the lock and read the
 * file after releasing it. load() touches fd_, inode_ and tail_ only once the worker has been
 * joined.
 */
#include "platform/text_file_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>

#include "base/text.h"

namespace cv {
namespace {

// Progress is published and stop_ looked at once per read of this size, 1 MiB, so it sets how fine
// both are.
constexpr size_t read_chunk = 1 << 20;
constexpr size_t search_chunk = 4 << 20;
// How much of the text before the old end a reload compares to decide that
// the file only grew.
constexpr size_t tail_sample = 4096;

// With match_case the table maps each byte to itself.
std::array<char, 256> fold_table(bool match_case) {
  std::array<char, 256> t{};
  for (int c = 0; c < 256; ++c) t[size_t(c)] = match_case ? char(c) : cp1252_lower(char(c));
  return t;
}

}  // namespace

TextFileIndex::TextFileIndex(std::string native_path) : path_(std::move(native_path)) {}

// The worker reads through fd_, so it is joined before the descriptor is closed.
TextFileIndex::~TextFileIndex() {
  stop_worker();
  if (fd_ >= 0) ::close(fd_);
}

// stop_ is cleared only after the join: the old worker is sure to see it, and the next one starts
// with it false.
void TextFileIndex::stop_worker() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
  stop_ = false;
}

TextFileIndex::Progress TextFileIndex::progress() const {
  std::lock_guard lock(mutex_);
  return progress_;
}

// pread leaves the file offset alone, so the worker and the queries can share one descriptor.
// Short reads are continued; at the end of the file or on an error the text is cut to what was
// read.
std::string TextFileIndex::read_range(uint64_t pos, size_t n) const {
  std::string out(n, '\0');
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd_, out.data() + got, n - got, off_t(pos + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += size_t(r);
  }
  out.resize(got);
  return out;
}

void TextFileIndex::load() {
  stop_worker();
  struct stat st {};
  const bool exists = ::stat(path_.c_str(), &st) == 0;
  const uint64_t size = exists ? uint64_t(st.st_size) : 0;

  // The same file, only grown, with the text before the old end unchanged:
  // index on from the start of the last (possibly partial) line.
  if (exists && fd_ >= 0 && uint64_t(st.st_ino) == inode_) {
    uint64_t old_end;
    size_t kept;
    uint64_t from;
    bool complete;
    {
      std::lock_guard lock(mutex_);
      old_end = progress_.indexed;
      // The last start is not kept because index_from() adds it again: starts 0, 10, 25 give kept
      // 2 and from 25. Reading that line again also finds a newline that ended the old text and
      // opened no line then.
      kept = starts_.empty() ? 0 : starts_.size() - 1;
      from = starts_.empty() ? 0 : starts_.back();
      complete = progress_.done && !progress_.error;
    }
    // Only a run that finished without error is carried on; a stopped one returns before it
    // refreshes tail_.
    if (complete && size >= old_end) {
      const size_t n = size_t(std::min<uint64_t>(old_end, tail_sample));
      if (n == 0 || read_range(old_end - n, n) == tail_) {
        if (size == old_end) return;
        {
          std::lock_guard lock(mutex_);
          // Cleared before the thread starts, so a caller asking right after load() does not take
          // the old result for the new one.
          progress_.done = false;
          progress_.size = size;
        }
        worker_ = std::thread([this, from, kept] { index_from(from, kept); });
        return;
      }
    }
  }

  // Opened by path again, as the old descriptor would go on reading a file since replaced under
  // that name.
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  {
    std::lock_guard lock(mutex_);
    starts_.clear();
    progress_ = Progress{};
    progress_.size = size;
    if (fd_ < 0) {
      progress_.error = errno ? errno : ENOENT;
      progress_.done = true;
      inode_ = 0;
      return;
    }
  }
  struct stat opened {};
  inode_ = 0;
  // Size and inode come from the descriptor: the path may have come to name another file since the
  // stat above.
  if (::fstat(fd_, &opened) == 0) {
    inode_ = uint64_t(opened.st_ino);
    std::lock_guard lock(mutex_);
    progress_.size = uint64_t(opened.st_size);
  }
  worker_ = std::thread([this] { index_from(0, 0); });
}

// Runs on the worker. The first kept_lines offsets stay, start becomes the next one and longest
// goes on from the earlier run. Each chunk's line starts are gathered without the lock and
// appended in one go.
void TextFileIndex::index_from(uint64_t start, size_t kept_lines) {
  uint64_t size;
  size_t longest;
  {
    std::lock_guard lock(mutex_);
    starts_.resize(kept_lines);
    size = progress_.size;
    longest = progress_.longest;
    if (start < size) starts_.push_back(start);
    progress_.indexed = start;
    progress_.lines = starts_.size();
  }
  uint64_t line_begin = start;
  std::vector<uint64_t> found;
  std::string buf(read_chunk, '\0');
  uint64_t pos = start;
  int error = 0;
  while (pos < size && !stop_) {
    // Reads stop at the size taken at the start; text appended meanwhile waits for the next
    // load().
    const size_t want = size_t(std::min<uint64_t>(read_chunk, size - pos));
    ssize_t r = ::pread(fd_, buf.data(), want, off_t(pos));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      error = errno;
      break;
    }
    if (r == 0) {  // the file shrank while it was read
      size = pos;
      break;
    }
    found.clear();
    const char* base = buf.data();
    const char* end = base + r;
    for (const char* p = base;
         (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))); ++p) {
      const uint64_t next = pos + uint64_t(p - base) + 1;
      longest = std::max<size_t>(longest, size_t(next - 1 - line_begin));
      line_begin = next;
      // A newline that ends the file opens no further line: "a\nb\n" has 4 bytes and starts 0 and
      // 2, as 4 is not below size.
      if (next < size) found.push_back(next);
    }
    pos += uint64_t(r);
    std::lock_guard lock(mutex_);
    starts_.insert(starts_.end(), found.begin(), found.end());
    progress_.indexed = pos;
    progress_.lines = starts_.size();
    // The line still open at pos counts here, so a last line without a newline is measured too.
    progress_.longest = std::max<size_t>(longest, size_t(pos - line_begin));
  }
  std::lock_guard lock(mutex_);
  if (stop_) {
    // Stopped for a new load, which starts over or goes on from here.
    return;
  }
  progress_.size = size;
  progress_.indexed = std::min(progress_.indexed, size);
  progress_.error = error;
  progress_.done = true;
  const uint64_t end = progress_.indexed;
  const size_t n = size_t(std::min<uint64_t>(end, tail_sample));
  // read_range() takes no lock, so it can be called with mutex_ held. The text is read back from
  // the file because the last chunk may be shorter than the sample.
  tail_ = n ? read_range(end - n, n) : std::string();
}

uint64_t TextFileIndex::line_start(size_t line) const {
  std::lock_guard lock(mutex_);
  if (line < starts_.size()) return starts_[line];
  return progress_.indexed;
}

size_t TextFileIndex::line_of(uint64_t pos) const {
  std::lock_guard lock(mutex_);
  auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
  return it == starts_.begin() ? 0 : size_t(it - starts_.begin()) - 1;
}

std::vector<std::string> TextFileIndex::lines(size_t first, size_t count, size_t max_bytes) const {
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  {
    std::lock_guard lock(mutex_);
    for (size_t i = first; i < starts_.size() && i < first + count; ++i) {
      uint64_t end = i + 1 < starts_.size() ? starts_[i + 1] : progress_.indexed;
      spans.emplace_back(starts_[i], std::max(end, starts_[i]));
    }
  }
  std::vector<std::string> out;
  out.reserve(spans.size());
  for (auto [begin, end] : spans) {
    const uint64_t length = end - begin;
    std::string line = read_range(begin, size_t(std::min<uint64_t>(length, max_bytes)));
    // Only a line read whole has its line end removed; one cut at max_bytes keeps its last byte,
    // even a '\r'.
    if (line.size() == length) {
      if (!line.empty() && line.back() == '\n') line.pop_back();
      if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    out.push_back(std::move(line));
  }
  return out;
}

std::optional<TextFileIndex::Match> TextFileIndex::find(std::string_view needle, Match from,
                                                        bool forward, bool match_case,
                                                        const std::atomic<bool>& cancel) const {
  if (needle.empty()) return std::nullopt;
  const uint64_t end = progress().indexed;
  const uint64_t at = std::min(line_start(from.line) + from.column, end);
  if (forward) {
    if (auto m = find_in(needle, at, end, true, match_case, cancel)) return m;
    // The wrapped range reaches needle.size() - 1 past at, to catch a match lying across it: for
    // at 100 and 5 bytes it ends at 104, so the last possible start is 99.
    return find_in(needle, 0, std::min(end, at + needle.size() - 1), true, match_case, cancel);
  }
  if (auto m = find_in(needle, 0, std::min(end, at + needle.size() - 1), false, match_case, cancel))
    return m;
  return find_in(needle, at, end, false, match_case, cancel);
}

// The first (forward) or last match that lies wholly in [begin, end).
std::optional<TextFileIndex::Match> TextFileIndex::find_in(std::string_view needle, uint64_t begin,
                                                           uint64_t end, bool forward,
                                                           bool match_case,
                                                           const std::atomic<bool>& cancel) const {
  if (end < begin + needle.size()) return std::nullopt;
  // Without regard to case, the needle and the text are both folded to
  // lower case; with it, both are searched as they are.
  const auto table = fold_table(match_case);
  const auto fold = [&](std::string& s) {
    if (!match_case)
      for (char& c : s) c = table[uint8_t(c)];
  };
  std::string pattern(needle);
  fold(pattern);
  // The searcher holds iterators into pattern, which must be folded before this and left unchanged
  // after it.
  const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
  const size_t overlap = pattern.size() - 1;

  // Chunks overlap by the needle's length less one, so no match is missed.
  const uint64_t span = end - begin;
  const size_t step = search_chunk;
  // Rounded up, so a 9 MiB span makes three chunks of 4 MiB steps.
  const uint64_t chunks = (span + step - 1) / step;
  for (uint64_t k = 0; k < chunks && !cancel; ++k) {
    // A match found in a chunk starts within its first step bytes, so it belongs to one chunk
    // only, and the first chunk with a hit settles the search in either direction.
    const uint64_t index = forward ? k : chunks - 1 - k;
    const uint64_t chunk_begin = begin + index * step;
    const uint64_t chunk_end = std::min(end, chunk_begin + step + overlap);
    std::string text = read_range(chunk_begin, size_t(chunk_end - chunk_begin));
    fold(text);
    std::optional<uint64_t> hit;
    for (auto it = text.begin();;) {
      auto [first, last] = searcher(it, text.end());
      if (first == text.end()) break;
      hit = chunk_begin + uint64_t(first - text.begin());
      if (forward) break;
      // Backwards the last hit counts, so the search goes on one byte further, which also finds
      // overlapping matches.
      it = first + 1;
    }
    if (hit) {
      const size_t line = line_of(*hit);
      return Match{line, size_t(*hit - line_start(line))};
    }
  }
  return std::nullopt;
}

}  // namespace cv
