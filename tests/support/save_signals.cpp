/*
 * Polls a directory without sleeping until a save's temporary file shows, then freezes the process
 * and looks again; the waitpid calls need pid to be a child of the caller.
 */
#include "support/save_signals.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>

namespace cv::test {

std::vector<std::string> temp_files_in(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    // CV12ab.TMP matches: ten characters, .TMP from index 6, the four between unchecked.
    if (n.size() == 10 && n.compare(0, 2, "CV") == 0 && n.compare(6, 4, ".TMP") == 0)
      names.push_back(n);
  }
  ::closedir(d);
  return names;
}

bool stop_mid_save(pid_t pid, const std::string& dir, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!temp_files_in(dir).empty()) {
      ::kill(pid, SIGSTOP);
      int status = 0;
      // kill only requests the stop; WUNTRACED makes waitpid return once it has taken effect.
      if (::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) return false;
      // The rename may have come before the stop, so only this second look counts.
      if (!temp_files_in(dir).empty()) return true;
      ::kill(pid, SIGCONT);
      return false;
    }
    int status = 0;
    // A child that has ended is reaped here and must not be waited for again.
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
  }
  return false;
}

// Sent before SIGCONT, a catchable sig stays pending and is delivered as the process resumes.
int signal_stopped(pid_t pid, int sig) {
  ::kill(pid, sig);
  ::kill(pid, SIGCONT);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

}  // namespace cv::test
