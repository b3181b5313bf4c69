/*
 * Forks a child, lets it run a function and gathers what it sends through a pipe along with how it
 * ended. The runners for file size limits, memory growth and unprivileged use wrap their setup
 * around the function and pass it to the common fork routine. The setup happens in the child, so
 * the limits and the changed user don't touch the test process. The remaining helpers prepare the
 * environment and arguments for starting a program.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

extern char** environ;

namespace cv::test {

std::vector<std::string> environment_with(const std::map<std::string, std::string>& changes) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    const auto eq = kv.find('=');
    // Splits at the first equals sign, so "A=b=c" is the variable A with the value "b=c".
    if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : changes) {
    if (v.empty())
      vars.erase(k);
    else
      vars[k] = v;
  }
  std::vector<std::string> texts;
  for (const auto& [k, v] : vars) texts.push_back(k + "=" + v);
  return texts;
}

std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

void write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Gives up without a report on any other error; the reader then sees a shortened text.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

ChildResult run_forked(const std::function<int(int)>& fn, int timeout_s) {
  ChildResult r;
  int fds[2];
  if (::pipe(fds) != 0) {
    r.status = -1;
    return r;
  }
  // Empties the stdio buffers before the fork, or the child would inherit unwritten text and print
  // it a second time.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    r.status = -1;
    return r;
  }
  if (pid == 0) {
    ::close(fds[0]);
    int rc = fn(fds[1]);
    // Flushed by hand because _exit skips it, along with the exit handlers and static destructors
    // that belong to the parent. The exit status keeps eight bits, so a result of -1 arrives as
    // 255.
    std::fflush(nullptr);
    ::_exit(rc & 0xFF);
  }
  ::close(fds[1]);
  // One deadline for the whole run, so a child that keeps writing can't extend it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  bool timed_out = false;
  char buf[65536];
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    int pr = ::poll(&p, 1, static_cast<int>(left));
    if (pr < 0 && errno == EINTR) continue;
    if (pr <= 0) continue;
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the pipe, reached when no write end is open; the parent had to close its
    // own for this to happen.
    if (n <= 0) break;
    r.output.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested first, since a child killed here for its time would otherwise be reported as dead of a
  // signal.
  if (timed_out) {
    r.status = -2;
  } else if (WIFEXITED(status)) {
    r.status = WEXITSTATUS(status);
  } else {
    r.status = -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return r;
}

ChildResult run_with_file_size_limit(long limit, const std::function<std::string()>& fn,
                                     int timeout_s) {
  return run_forked(
      [&](int fd) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit rl{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) return 99;
        // The limit applies to regular files, not to pipes, so the result gets through even when
        // the limit is 0.
        write_all(fd, fn());
        return 0;
      },
      timeout_s);
}

MemoryGrowth memory_growth_in_child(const std::function<std::string()>& fn, int timeout_s) {
  ChildResult r = run_forked(
      [&](int fd) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        std::string result = fn();
        ::getrusage(RUSAGE_SELF, &after);
        write_all(fd, std::to_string(after.ru_maxrss - before.ru_maxrss) + "\n" + result);
        return 0;
      },
      timeout_s);
  MemoryGrowth g;
  size_t nl = r.output.find('\n');
  // A failed child leaves the growth at -1.
  if (r.status != 0 || nl == std::string::npos) return g;
  g.kib = std::stol(r.output.substr(0, nl));
  g.result = r.output.substr(nl + 1);
  return g;
}

bool running_as_root() {
  return ::geteuid() == 0;
}

int run_in_child(const std::function<int()>& fn, bool unprivileged, int timeout_s) {
  ChildResult r = run_forked(
      [&](int) {
        if (unprivileged && running_as_root()) {
          // The group goes first: after setuid the process no longer has the right to change it.
          if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 250;
        }
        return fn();
      },
      timeout_s);
  return r.status;
}

}  // namespace cv::test
