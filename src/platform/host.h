// The host services the program relies on: message boxes, questions, the
// busy pointer, the clock, the current directory, starting programs and
// ending the process. The desktop implementation is QtHost (platform/qt);
// tests use RecordingHost (tests/support).
#pragma once

#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/log_channel.h"

namespace cv {

enum class MsgKind {
  Plain,        // text and OK button, no icon
  Exclamation,  // exclamation icon
  Information,  // information icon
  Critical,
};
// "plain", "exclamation", "information" or "critical": the kind as cv-opt
// prints it and a batch's report records it.
const char* kind_name(MsgKind kind);

// How a started program ended: its exit status, or the signal that ended it.
struct ProgramEnd {
  bool by_signal = false;
  int number = 0;
  bool operator==(const ProgramEnd&) const = default;
};

// Thrown by test hosts' end_process(), so fatal paths can be observed.
struct ProcessEnded {
  int code;
};

class Host {
 public:
  virtual ~Host() = default;

  // A message box with an OK button. An empty title means the platform's
  // default caption (the program's name).
  virtual void message(const std::string& text, MsgKind kind, const std::string& title) = 0;
  // A Yes/No question; true for Yes.
  virtual bool ask_yes_no(const std::string& text, const std::string& title) = 0;
  // A question with three answers: answers[0] is the default one, answers[2]
  // the one that changes nothing, which Escape and the close button give
  // too. Returns the index of the answer. A host that cannot ask answers 2.
  virtual int ask_choice(const std::string& text, const std::string& title,
                         const std::array<std::string, 3>& answers) {
    (void)text, (void)title, (void)answers;
    return 2;
  }
  virtual void set_busy(bool busy) = 0;
  virtual void beep() = 0;
  // Lets the window system process pending events (the model-run wait).
  // When none is pending it waits for the next one, and the end of a program
  // started by start_program counts as one, so a wait that processes events
  // and then asks is_running neither spins nor sleeps.
  virtual void process_events() = 0;
  // Ends the process at once; never returns.
  [[noreturn]] virtual void end_process(int code) = 0;

  // The diagnostic log.
  virtual LogChannel& log_channel() = 0;

  // Local date and time now as "short date, blank, time" in the user's
  // locale; nullopt when the clock cannot be read. SOURCE_DATE_EPOCH fixes it.
  virtual std::optional<std::string> now_text() = 0;
  // A file time in the same short date and time format.
  virtual std::string format_time(std::time_t t) = 0;

  // The process's current directory (native path) and changing it.
  virtual std::string current_dir() = 0;
  virtual bool set_current_dir(const std::string& native_dir) = 0;
  // The directory of the program (cv-gui.ini, region.txt); native path.
  virtual std::string program_dir() = 0;
  // Where the diagnostic log region.txt goes; the program's directory unless
  // the host keeps state files apart from the configuration.
  virtual std::string state_dir() { return program_dir(); }
  // Whether another copy of the program is running already (start-up asks
  // the user then).
  virtual bool other_copy_running() { return false; }

  // Starts program with args in working_dir, never through a shell. The
  // program runs in a session (and process group) of its own, whose id is
  // the process id, and keeps running when this program ends. Returns the
  // process id; throws HostError (53 when the program cannot be found or
  // started).
  virtual long long start_program(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& working_dir) = 0;
  // Whether a process started by start_program is still running.
  virtual bool is_running(long long pid) = 0;
  // The next program start_program starts writes its standard error into
  // this file (made anew); empty: where this program's own goes.
  virtual void set_error_file(const std::string& native_path) { (void)native_path; }
  // Ends a program started by start_program together with every program it
  // started (its process group): asked to end, and ended by force when it
  // has not after a few seconds. Nothing happens once they have all ended.
  virtual void stop_program(long long pid) { (void)pid; }
  // How a process started by start_program ended, once is_running has seen
  // it end; nullopt while it runs or when the host cannot tell.
  virtual std::optional<ProgramEnd> program_end(long long) { return std::nullopt; }
  // Opens a file in the text editor: the program named by CVGUI_EDITOR,
  // else the desktop's default application for the file. Returns false
  // when neither is there, so the caller shows the file itself; throws
  // HostError when the named editor cannot be started.
  virtual bool start_editor(const std::string& native_file) = 0;
};

}  // namespace cv

namespace cv {
// The orderly end of the program: "Ending run" and a line of 28 asterisks to
// the log, the log closed, the process ended.
[[noreturn]] void fini(Host& host);
}  // namespace cv
