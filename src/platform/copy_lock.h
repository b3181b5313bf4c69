// The lock file that marks a running copy of the program. The running copy
// holds an advisory lock (flock) on the file for as long as it runs, so the
// kernel ends the mark when the copy ends, however it ends: a file whose lock
// nobody holds is left over and is taken over. The file says which process
// made it (its number, name and host, one a line), for a reader's eyes; the
// mark itself needs nothing on the disk, so the file is never synced.
#pragma once

#include <string>

namespace cv {

class CopyLock {
 public:
  enum class Outcome {
    taken,       // this copy holds the lock now
    other_copy,  // another copy holds it, or is making it
    unavailable  // no lock can be taken here (an unwritable folder, ...)
  };

  CopyLock() = default;
  CopyLock(const CopyLock&) = delete;
  CopyLock& operator=(const CopyLock&) = delete;
  ~CopyLock() { release(); }

  // Takes the lock at native_path. A file that a starting copy has made and
  // not written yet marks that copy while it is young (five seconds).
  Outcome take(const std::string& native_path);

  // Removes the file and gives the lock up (nothing when it is not held).
  void release();

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace cv
