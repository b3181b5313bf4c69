/*
 * Starts real child processes, records their exit codes and reaps them. A process is collected by
 * is_running(), wait_last() or the destructor, and exit_codes marks those the first two have
 * already collected.
 */
#include "support/process_host.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "base/errors.h"

extern char** environ;

namespace cv::test {

ProcessHost::~ProcessHost() {
  // Reap whatever a failing test left running.
  for (const auto& p : started_pids_) {
    // A collected process must not be killed: its pid may belong to another process by now.
    // Waiting after the kill leaves no zombie behind.
    if (!exit_codes.count(p)) {
      ::kill(static_cast<pid_t>(p), SIGKILL);
      ::waitpid(static_cast<pid_t>(p), nullptr, 0);
    }
  }
}

long long ProcessHost::start_program(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& working_dir) {
  // Recorded before any check, so failed starts appear in the list too, unlike in RecordingHost.
  started.push_back({program, args, working_dir});
  if (start_failure) throw HostError(start_failure);
  struct stat st;
  // Checked up front because a failed exec may otherwise show only as a child ending with status
  // 127. The regular-file test is needed since directories can carry execute permission too.
  if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      ::access(program.c_str(), X_OK) != 0)
    throw HostError(err::file_not_found);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // The list borrows its pointers from program and args, and posix_spawn finds its end by this
  // null.
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw HostError(err::file_not_found);
  started_pids_.push_back(pid);
  last_pid = pid;
  return pid;
}

void ProcessHost::process_events() {
  RecordingHost::process_events();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool ProcessHost::is_running(long long pid) {
  // An exit status can be collected only once, so later calls answer from the stored code.
  if (exit_codes.count(pid)) return false;
  int status = 0;
  pid_t r = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  if (r == 0) {
    ++running_polls;
    return true;
  }
  // A child that exits with 3 is stored as 3; one killed by a signal, or a failed wait, is stored
  // as -1.
  exit_codes[pid] = (r > 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
  return false;
}

int ProcessHost::wait_last() {
  // Call this after a successful start. If is_running() has already collected the process, the
  // stored code is returned without waiting.
  if (!exit_codes.count(last_pid)) {
    int status = 0;
    pid_t r = ::waitpid(static_cast<pid_t>(last_pid), &status, 0);
    exit_codes[last_pid] = (r > 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
  }
  return exit_codes[last_pid];
}

}  // namespace cv::test
