/*
 * Starts programs with posix_spawn and follows them to their end in two ways. A ChildProcess keeps
 * the pid and a pidfd; its poll() collects the status, and wait_for_any sleeps on the pidfds of
 * several processes but leaves the collecting to poll(). run_command does it all in one call,
 * reading two pipes and then reaping. Both describe the child through Spawn, whose file actions
 * run in the child in the order they were added.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace cv {
namespace {

[[noreturn]] void throw_errno(int e, const std::string& what) {
  throw std::system_error(e, std::generic_category(), what);
}

// Signals a parent may catch or ignore (Qt ignores SIGPIPE, cv-opt catches
// SIGINT): a started program gets their default actions back.
constexpr int reset_signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGTERM,
                                 SIGUSR1, SIGUSR2, SIGALRM, SIGCHLD, SIGTTOU};

// The attributes and file actions of one posix_spawn, released when done.
class Spawn {
 public:
  Spawn() {
    posix_spawnattr_init(&attr_);
    posix_spawn_file_actions_init(&actions_);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : reset_signals) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    flags_ = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  }
  ~Spawn() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  Spawn(const Spawn&) = delete;
  Spawn& operator=(const Spawn&) = delete;

  // Group 0 means a new group whose id is the child's own pid, which is what
  // ChildProcess::signal() relies on.
  void own_group() {
    posix_spawnattr_setpgroup(&attr_, 0);
    flags_ |= POSIX_SPAWN_SETPGROUP;
  }
  void stdin_null() { posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0); }
  void stdout_null() {
    posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions_, 1, 2);
  }
  void dup_to(int fd, int target) { posix_spawn_file_actions_adddup2(&actions_, fd, target); }
  void chdir(const std::string& dir) {
    posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str());
  }

  // Starts the program; returns its pid or throws. Descriptors other than
  // 0, 1 and 2 are not handed on.
  pid_t start(const std::string& program, const std::vector<std::string>& args, bool search) {
    // Added last because the dup2 actions before it copy from descriptors this one closes.
    posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    posix_spawnattr_setflags(&attr_, static_cast<short>(flags_));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Both calls return the error number instead of setting errno.
    int e = search ? posix_spawnp(&pid, program.c_str(), &actions_, &attr_, argv.data(), environ)
                   : posix_spawn(&pid, program.c_str(), &actions_, &attr_, argv.data(), environ);
    if (e != 0) throw_errno(e, program);
    return pid;
  }

 private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
  int flags_ = 0;
};

// An exit with 3 gives code 3 and no signal; an end by SIGKILL gives signal 9 and no code.
ExitStatus status_of(int wait_status) {
  ExitStatus s;
  if (WIFEXITED(wait_status)) s.code = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) s.signal = WTERMSIG(wait_status);
  return s;
}

// A descriptor that becomes readable when the process ends; -1 on kernels
// without pidfds, where waits fall back to short sleeps. (Called through
// syscall: the C library's declaration is not usable from C++ everywhere.)
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  return static_cast<int>(fd);
#else
  (void)pid;
  return -1;
#endif
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The longest sleep between two looks at a process that has no pidfd.
constexpr std::chrono::milliseconds fallback_poll{10};

// A negative time becomes 0, since poll() would take it as a wait without end; the upper bound
// keeps the value within an int.
int poll_timeout(std::chrono::milliseconds t) {
  return static_cast<int>(std::max<long long>(0, std::min<long long>(t.count(), 1 << 30)));
}

}  // namespace

std::string signal_name(int signal) {
  // The abbreviation comes without its prefix: 11 gives "SEGV" and so "SIGSEGV". A number without
  // a name gives null and becomes "signal N".
  const char* abbrev = sigabbrev_np(signal);
  return abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(signal);
}

std::string signal_text(int signal) {
  const char* text = sigdescr_np(signal);
  return text ? text : "signal " + std::to_string(signal);
}

ChildProcess::ChildProcess(const ProcessSpec& spec) : own_group_(spec.own_group) {
  Spawn spawn;
  if (spec.own_group) spawn.own_group();
  spawn.stdin_null();
  int out = -1;
  if (spec.output_file.empty()) {
    spawn.stdout_null();
  } else {
    out = ::open(spec.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) throw_errno(errno, spec.output_file);
    // Both streams share one open file and so one write position: stdout and stderr follow each
    // other in the file instead of overwriting.
    spawn.dup_to(out, 1);
    spawn.dup_to(out, 2);
  }
  // The output file is already open, so a relative output_file counts from the caller's directory,
  // but a relative program path with a slash counts from working_dir.
  if (!spec.working_dir.empty()) spawn.chdir(spec.working_dir);
  try {
    pid_ = spawn.start(spec.program, spec.args, spec.search_path);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the descriptor has to be closed here.
    close_fd(out);
    throw;
  }
  close_fd(out);
  pidfd_ = open_pidfd(static_cast<pid_t>(pid_));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), pidfd_(other.pidfd_), own_group_(other.own_group_), status_(other.status_) {
  // Without a pid and pidfd the source's destructor neither reaps the process nor closes the
  // descriptor now held here.
  other.pid_ = 0;
  other.pidfd_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    release();
    pid_ = other.pid_;
    pidfd_ = other.pidfd_;
    own_group_ = other.own_group_;
    status_ = other.status_;
    other.pid_ = 0;
    other.pidfd_ = -1;
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  release();
}

void ChildProcess::release() {
  // One last look that does not block, so that a child which has already ended does not stay a
  // zombie.
  if (pid_ > 0 && !status_) poll();
  close_fd(pidfd_);
  pid_ = 0;
}

std::optional<ExitStatus> ChildProcess::poll() {
  // A collected pid may be given to another process, so waitpid is not asked again and the kept
  // status is returned.
  if (status_ || pid_ <= 0) return status_;
  int st = 0;
  pid_t r;
  do {
    r = ::waitpid(static_cast<pid_t>(pid_), &st, WNOHANG);
  } while (r < 0 && errno == EINTR);
  // A result of 0 meets neither branch: the process still runs and status_ stays empty.
  if (r == static_cast<pid_t>(pid_)) {
    status_ = status_of(st);
    close_fd(pidfd_);
  } else if (r < 0) {
    // Reaped elsewhere (a handler of the whole program): its status is lost.
    status_ = ExitStatus{};
    // The process counts as ended with neither code nor signal, so success() is false and nobody
    // goes on waiting for it.
    close_fd(pidfd_);
  }
  return status_;
}

void ChildProcess::signal(int sig) {
  if (status_ || pid_ <= 0) return;
  // The leader is not reaped yet, so its pid still names its group.
  if (own_group_ && ::kill(-static_cast<pid_t>(pid_), sig) == 0) return;
  ::kill(static_cast<pid_t>(pid_), sig);
}

void ChildProcess::terminate() {
  signal(SIGTERM);
}

void ChildProcess::kill() {
  signal(SIGKILL);
}

void wait_for_any(const std::vector<ChildProcess*>& processes, std::chrono::milliseconds timeout) {
  std::vector<pollfd> fds;
  bool without_fd = false;
  for (ChildProcess* p : processes) {
    if (!p || p->ended()) continue;
    if (p->pidfd_ < 0)
      without_fd = true;
    else
      fds.push_back({p->pidfd_, POLLIN, 0});
  }
  // One process without a pidfd shortens the wait for all: 500 ms becomes 10 ms. A return
  // therefore does not prove that a process has ended; the caller polls each and waits again.
  if (without_fd) timeout = std::min(timeout, fallback_poll);
  if (fds.empty()) {
    std::this_thread::sleep_for(timeout);
    return;
  }
  int r;
  do {
    r = ::poll(fds.data(), fds.size(), poll_timeout(timeout));
  } while (r < 0 && errno == EINTR);
}

namespace {

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw_errno(errno, "pipe");
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    close_fd(read);
    close_fd(write);
  }
};

// Reads what is there from fd into text; false at the end of the pipe.
bool drain(int fd, std::string& text) {
  char buf[4096];
  ssize_t n;
  do {
    n = ::read(fd, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  text.append(buf, static_cast<size_t>(n));
  return true;
}

}  // namespace

CommandResult run_command(const std::string& program, const std::vector<std::string>& args,
                          std::chrono::milliseconds timeout) {
  Pipe out, err;
  Spawn spawn;
  spawn.stdin_null();
  spawn.dup_to(out.write, 1);
  spawn.dup_to(err.write, 2);
  const bool bare = program.find('/') == std::string::npos;
  pid_t pid = spawn.start(program, args, bare);
  // While the parent held a write end open, the read ends would never report the end of the pipe.
  close_fd(out.write);
  close_fd(err.write);

  CommandResult result;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Both pipes are watched at once: a child blocked on a full stderr pipe would never finish the
  // stdout being waited for.
  std::vector<pollfd> fds = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
  std::string* texts[] = {&result.out, &result.err};
  size_t open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      // Output read so far is kept, and the waitpid below still reaps the killed child.
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    int r = ::poll(fds.data(), fds.size(), poll_timeout(left));
    if (r < 0 && errno != EINTR) break;
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (!drain(fds[i].fd, *texts[i])) {
        // poll() skips negative descriptors, so the finished pipe drops out while the other is
        // read on.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int st = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &st, 0);
  } while (r < 0 && errno == EINTR);
  if (r == pid) result.status = status_of(st);
  return result;
}

}  // namespace cv
