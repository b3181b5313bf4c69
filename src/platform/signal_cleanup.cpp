#include "platform/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace cv {
namespace {

// A handler may run at any moment, also while a slot is being filled: it
// reads only slots marked full, and only through calls that are safe in a
// signal handler (lstat, unlink, sigaction, raise).
enum SlotState : int { empty = 0, filling = 1, full = 2 };

struct Slot {
  std::atomic<int> state{empty};
  char path[PATH_MAX];
  dev_t device;
  ino_t inode;
};

// Saves run one after the other; a few slots cover every one open at once.
Slot slots[8];

const int handled_signals[] = {SIGTERM, SIGINT, SIGHUP};

void remove_registered_files() {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) != full) continue;
    struct stat st;
    if (::lstat(slot.path, &st) == 0 && st.st_dev == slot.device && st.st_ino == slot.inode)
      ::unlink(slot.path);
  }
}

extern "C" void on_ending_signal(int sig) {
  const int saved_errno = errno;
  remove_registered_files();
  // The handler was reset on entry (SA_RESETHAND): raised again, the signal
  // ends the process as it would have without this handler once the handler
  // returns and the signal is no longer blocked.
  ::raise(sig);
  errno = saved_errno;
}

}  // namespace

void remove_temp_files_on_signals() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  for (int sig : handled_signals) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = on_ending_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
  }
}

int remember_temp_file(const std::string& name, unsigned long long device,
                       unsigned long long inode) {
  // The program changes its current folder: a relative name is kept as the
  // absolute path it has now.
  std::string path = name;
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return -1;
    path = std::string(cwd) + "/" + path;
  }
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < static_cast<int>(std::size(slots)); ++i) {
    Slot& slot = slots[i];
    int expected = empty;
    if (!slot.state.compare_exchange_strong(expected, filling, std::memory_order_acq_rel)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.device = static_cast<dev_t>(device);
    slot.inode = static_cast<ino_t>(inode);
    slot.state.store(full, std::memory_order_release);
    return i;
  }
  return -1;
}

void forget_temp_file(int slot) {
  if (slot >= 0 && slot < static_cast<int>(std::size(slots)))
    slots[slot].state.store(empty, std::memory_order_release);
}

static_assert(sizeof(sigset_t) <= 128, "room for the saved signal mask");

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int sig : handled_signals) sigaddset(&held, sig);
  ::pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(saved_));
}

EndingSignalsHeld::~EndingSignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(saved_), nullptr);
}

}  // namespace cv
