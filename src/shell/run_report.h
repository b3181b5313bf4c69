// What a model run tells the user: how it ended, how long it took and, when
// it failed, why, with the last lines the model wrote on its error output
// and in its message file. Plain C++, no Qt.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_stamp.h"
#include "platform/host.h"

namespace cv {

struct RunFacts {
  std::string opt_file;           // the option file run, as named
  std::optional<ProgramEnd> end;  // nullopt: the host cannot tell
  bool stopped = false;           // ended by Stop
  double seconds = 0;             // how long it ran
  std::string message_file;       // path text of the message file; empty: none named
  FileStamp message_before, message_after;
  std::vector<std::string> error_tail;    // last lines of the model's error output
  std::vector<std::string> message_tail;  // last lines of the message file
  std::string error_file;                 // native path of the whole error output
};

// Failed: an error status, a signal, or no new message file. Without the
// program's end (a host that cannot tell) a run that was not stopped counts
// as completed.
enum class RunResult { Completed, Failed, Stopped };
RunResult judge_run(const RunFacts& f);

// "0:07", "12:34", "1:02:03".
std::string elapsed_text(double seconds);
// The status area's line while the run goes on, and once it has ended.
std::string running_line(const std::string& opt_file, double seconds);
std::string ended_line(const RunFacts& f);
// The message box text of a failed run.
std::string run_failure_message(const RunFacts& f);

// The last n lines of a text file (each cut at a readable length); empty
// when the file cannot be read. Reads only the file's end.
std::vector<std::string> last_lines(const std::string& native_path, size_t n);

}  // namespace cv
