// Child processes for the batch runs: started from an argument list (never
// through a shell), in a working directory, with their output in a file and,
// when asked, in a process group of their own so that a model and whatever it
// started can be ended together; their end observed without blocking, and
// short commands run to their end with their output captured.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace cv {

// How a process ended: its exit code, or the signal that ended it.
struct ExitStatus {
  std::optional<int> code;
  std::optional<int> signal;
  bool success() const { return code && *code == 0; }
};

// The name of a signal ("SIGSEGV") and its description ("Segmentation fault").
std::string signal_name(int signal);
std::string signal_text(int signal);

struct ProcessSpec {
  std::string program;            // native path, or a name looked up in PATH (search_path)
  std::vector<std::string> args;  // the arguments after the program's name
  std::string working_dir;        // native; empty: the current directory
  std::string output_file;        // stdout and stderr go here (created anew); empty: /dev/null
  bool own_group = false;         // a new process group led by the process
  bool search_path = false;       // look a bare program name up in PATH
};

// A started process. Moving hands it on; the object that holds it last reaps
// it when it has ended (a process still running is left running).
class ChildProcess {
 public:
  // Starts the process. Throws std::system_error with the reason when it
  // cannot be started (no such program, not executable, no working
  // directory, the output file cannot be created).
  explicit ChildProcess(const ProcessSpec& spec);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  long long pid() const { return pid_; }

  // The exit status once the process has ended (collected then), else
  // nullopt. Never blocks.
  std::optional<ExitStatus> poll();
  bool ended() const { return status_.has_value(); }
  // A descriptor that becomes readable once the process has ended, for an
  // event loop to wait on; -1 where the kernel has none (then poll now and
  // then). It is closed when the end is collected.
  int wait_fd() const { return pidfd_; }

  // Asks the process (its whole group when it has one of its own) to end
  // (SIGTERM), or ends it at once (SIGKILL). Nothing happens once it has
  // ended.
  void terminate();
  void kill();

 private:
  friend void wait_for_any(const std::vector<ChildProcess*>&, std::chrono::milliseconds);
  void signal(int sig);
  void release();

  long long pid_ = 0;
  int pidfd_ = -1;  // readable once the process has ended; -1 where the kernel has none
  bool own_group_ = false;
  std::optional<ExitStatus> status_;
};

// Returns when one of the processes has ended or the time has passed,
// whichever comes first.
void wait_for_any(const std::vector<ChildProcess*>& processes, std::chrono::milliseconds timeout);

struct CommandResult {
  ExitStatus status;
  std::string out;  // what it wrote on stdout
  std::string err;  // and on stderr
  bool timed_out = false;
};

// Runs a program (a bare name is looked up in PATH) with stdin from
// /dev/null until it ends, at most timeout (then it is killed and
// timed_out set). Throws std::system_error when it cannot be started.
CommandResult run_command(const std::string& program, const std::vector<std::string>& args,
                          std::chrono::milliseconds timeout);

}  // namespace cv
