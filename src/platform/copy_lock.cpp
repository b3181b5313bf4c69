#include "platform/copy_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/fs.h"

namespace cv {
namespace {

// How long a lock file that names no process still marks a copy that is
// starting: it may have made the file and not written it yet.
constexpr std::time_t young_seconds = 5;

// How often a copy tries to lock the file it has just made: another copy
// that is looking at it holds its lock for a moment.
constexpr int own_lock_tries = 200;  // 100 ms in all

enum class Flock { locked, held_elsewhere, unsupported };

Flock lock_file(int fd, int tries) {
  for (int i = 0;; ++i) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Flock::locked;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return Flock::unsupported;
    if (i + 1 >= tries) return Flock::held_elsewhere;
    ::usleep(500);
  }
}

// "pid\nname\nhost\n": the process number, the executable's name and the
// host, the lines other lock readers look for.
std::string lock_text() {
  std::string name = "cv-gui";
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    const std::string path(exe, static_cast<size_t>(n));
    name = path.substr(path.find_last_of('/') + 1);
  }
  char host[256] = "";
  ::gethostname(host, sizeof host - 1);
  return std::to_string(::getpid()) + "\n" + name + "\n" + host + "\n";
}

// The text goes in as a note for people; the lock does not depend on it, so
// a failed write (a full disk) costs only the note.
void write_note(int fd) {
  const std::string text = lock_text();
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n =
        ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// The process number on the file's first line; 0 when it has none.
long named_process(int fd) {
  char text[32];
  const ssize_t n = ::pread(fd, text, sizeof text, 0);
  long pid = 0;
  for (ssize_t i = 0; i < n; ++i) {
    if (text[i] == '\n') return pid;
    if (text[i] < '0' || text[i] > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (text[i] - '0');
  }
  return 0;
}

bool young(const struct stat& st) {
  return std::time(nullptr) - st.st_mtime <= young_seconds;
}

// Whether the file at path is still the one open as fd.
bool still_at_path(int fd, const std::string& path) {
  struct stat open_file, at_path;
  return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &at_path) == 0 &&
         same_entry(open_file, at_path);
}

}  // namespace

CopyLock::Outcome CopyLock::take(const std::string& native_path) {
  release();
  const char* path = native_path.c_str();
  // Each round either ends or has cleared something away; a path that keeps
  // changing under the program gives up after a few.
  for (int round = 0; round < 5; ++round) {
    int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      if (lock_file(fd, own_lock_tries) == Flock::held_elsewhere) {
        ::close(fd);
        return Outcome::other_copy;
      }
      write_note(fd);
      fd_ = fd;
      path_ = native_path;
      return Outcome::taken;
    }
    if (errno != EEXIST) return Outcome::unavailable;

    struct stat st;
    if (::lstat(path, &st) != 0) continue;  // gone meanwhile
    if (!S_ISREG(st.st_mode)) {
      // A folder, a link, ...: no lock of any copy. An empty folder is
      // cleared away; what cannot be cleared leaves the program without a
      // lock.
      const int cleared = S_ISDIR(st.st_mode) ? ::rmdir(path) : ::unlink(path);
      if (cleared != 0 && errno != ENOENT) return Outcome::unavailable;
      continue;
    }
    fd = ::open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
      if (errno == ENOENT || errno == ELOOP) continue;
      return Outcome::unavailable;
    }
    const Flock lock = lock_file(fd, 1);
    if (lock == Flock::held_elsewhere) {
      ::close(fd);
      return Outcome::other_copy;
    }
    const long pid = named_process(fd);
    if (lock == Flock::unsupported) {
      // Without the kernel's lock only the file can tell: a copy whose
      // process still runs, or one still writing its file.
      const bool running = pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
      ::close(fd);
      return running || (pid == 0 && young(st)) ? Outcome::other_copy : Outcome::unavailable;
    }
    // Locked here: the copy that made the file has ended, or is about to
    // lock it, or has just removed it at its end.
    if (!still_at_path(fd, native_path)) {
      ::close(fd);
      continue;
    }
    if (pid == 0 && young(st)) {
      ::close(fd);
      return Outcome::other_copy;
    }
    // Left over by a copy that ended without removing it, or damaged: this
    // copy's now.
    if (::ftruncate(fd, 0) == 0) write_note(fd);
    fd_ = fd;
    path_ = native_path;
    return Outcome::taken;
  }
  return Outcome::unavailable;
}

void CopyLock::release() {
  if (fd_ < 0) return;
  // Removed while still locked, so no copy takes over a file on its way out.
  if (still_at_path(fd_, path_)) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

}  // namespace cv
