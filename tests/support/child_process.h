// Running a piece of a test in a forked child: as an unprivileged user (files
// are never unreadable for root), under resource limits, or to be killed at
// a random moment. The child talks back through a pipe.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace cv::test {

struct ChildResult {
  // The child's exit status; -1 when it died of a signal, -2 when it ran
  // past its time limit and was killed.
  int status = 0;
  int signal = 0;      // the signal that ended it, if any
  std::string output;  // everything the child wrote to its pipe
};

// Forks; the child runs fn(pipe_fd) and exits with its result. The parent
// collects the pipe's contents and the exit status.
ChildResult run_forked(const std::function<int(int out_fd)>& fn, int timeout_s = 60);

// Runs fn in a child that cannot read files it does not own: as user nobody
// when running as root, as the current user otherwise. Returns fn's result,
// -1 when the child died, -2 when it did not end within timeout_s.
int run_in_child(const std::function<int()>& fn, bool unprivileged, int timeout_s = 30);
bool running_as_root();

// Runs fn in a child whose files may grow to `limit` bytes at most: a write
// beyond fails (EFBIG) instead of ending the child, as on a full disk. The
// child sends back what fn returns.
ChildResult run_with_file_size_limit(long limit, const std::function<std::string()>& fn,
                                     int timeout_s = 60);

// Runs fn in a child and returns how far the child's peak memory rose while
// fn ran, in KiB (a fresh child starts with its peak at its size), and what
// fn returned; -1 when the child died.
struct MemoryGrowth {
  long kib = -1;
  std::string result;
};
MemoryGrowth memory_growth_in_child(const std::function<std::string()>& fn, int timeout_s = 120);

// Writes all of text to fd (retrying short writes).
void write_all(int fd, const std::string& text);

// The environment of this process with `changes` made, as NAME=VALUE texts
// for a program to be started (an empty value removes the variable).
std::vector<std::string> environment_with(const std::map<std::string, std::string>& changes);
// The texts as the null-ended array of pointers an exec call takes; valid
// while the texts are.
std::vector<char*> c_strings(std::vector<std::string>& texts);

}  // namespace cv::test
