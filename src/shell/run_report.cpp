/*
 * Turns the facts of a finished model run into a verdict and into the texts shown for it.
 * ended_line asks judge_run for the verdict, while run_failure_message takes the failure for
 * granted, so it fits only a run that was judged Failed. The causes are tested in one order
 * throughout, signal, exit status, message file, which keeps the texts in step with the verdict.
 * last_lines stands apart from this and reads the end of a file.
 */
#include "shell/run_report.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "platform/fs.h"
#include "platform/signal_text.h"

namespace cv {
namespace {

constexpr size_t tail_bytes = 64 * 1024;
constexpr size_t shown_line = 160;

// The last return is reached by elimination: no signal, no error status, and a message file that
// exists. For a failed run that leaves only an unchanged stamp as the cause.
std::string reason(const RunFacts& f) {
  if (f.end && f.end->by_signal)
    return "It was ended by signal " + std::to_string(f.end->number) + " (" +
           signal_description(f.end->number) + ").";
  if (f.end && f.end->number != 0)
    return "It ended with exit status " + std::to_string(f.end->number) + ".";
  if (!f.message_after.exists) return "It did not write the message file " + f.message_file + ".";
  return "It did not update the message file " + f.message_file + ".";
}

void add_lines(std::string& text, const std::string& heading,
               const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  text += "\n\n" + heading;
  for (const std::string& l : lines) text += "\n    " + l;
}

}  // namespace

// A host that cannot tell how the program ended cannot tell a failure
// either: the run counts as completed.
RunResult judge_run(const RunFacts& f) {
  if (f.stopped) return RunResult::Stopped;
  if (!f.end) return RunResult::Completed;
  if (f.end->by_signal || f.end->number != 0) return RunResult::Failed;
  if (f.message_file.empty()) return RunResult::Completed;
  // Exit status 0 is not enough: a file whose stamp equals the one from before the run does not
  // count as this run's output.
  if (!f.message_after.exists || f.message_after == f.message_before) return RunResult::Failed;
  return RunResult::Completed;
}

// Whole seconds gone by, as a clock counts them.
std::string elapsed_text(double seconds) {
  // The cast drops the fraction, so 59.9 counts as 59 seconds.
  return clock_text(seconds < 0 ? 0 : static_cast<long long>(seconds));
}

std::string running_line(const std::string& opt_file, double seconds) {
  return "The core model runs on " + lower(opt_file) + " - " + elapsed_text(seconds);
}

std::string ended_line(const RunFacts& f) {
  const std::string head = "Run of " + lower(f.opt_file);
  const std::string took = " after " + elapsed_text(f.seconds);
  switch (judge_run(f)) {
    case RunResult::Stopped: return head + " stopped" + took + ".";
    case RunResult::Completed:
      // The status is named only when the host reported an end; without one it is unknown.
      return head + " ended normally" + took + (f.end ? " (exit status 0)." : ".");
    case RunResult::Failed: break;
  }
  if (f.end && f.end->by_signal)
    return head + " failed" + took + ": ended by signal " + std::to_string(f.end->number) + ".";
  if (f.end && f.end->number != 0)
    return head + " failed" + took + ": exit status " + std::to_string(f.end->number) + ".";
  return head + " failed" + took + ": no new message file.";
}

std::string run_failure_message(const RunFacts& f) {
  std::string text = "The core model run failed.\n\n" + reason(f);
  add_lines(text, "Last lines of the model's error output:", f.error_tail);
  add_lines(text, "Last lines of the message file " + f.message_file + ":", f.message_tail);
  if (f.error_tail.empty() && f.message_tail.empty())
    text += "\n\nThe model wrote nothing on its error output.";
  if (!f.error_file.empty()) text += "\n\nThe whole error output is in " + path_text(f.error_file);
  return text;
}

std::vector<std::string> last_lines(const std::string& native_path, size_t n) {
  std::FILE* file = std::fopen(native_path.c_str(), "rb");
  if (!file) return {};
  std::string text;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    // A file of 100000 bytes is read from offset 34464 on, one of up to 65536 bytes from its
    // start.
    const long from = size > long(tail_bytes) ? size - long(tail_bytes) : 0;
    std::fseek(file, from, SEEK_SET);
    text.resize(size_t(size - from));
    // fread can deliver fewer bytes than asked for; the second resize cuts the text to what
    // arrived.
    text.resize(std::fread(text.data(), 1, text.size(), file));
    // A first line cut by the start of the tail is not shown.
    if (from > 0) text.erase(0, std::min(text.size(), text.find('\n') + 1));
  }
  std::fclose(file);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The dots come on top of the limit: a line of 200 bytes becomes 163.
    if (line.size() > shown_line) line = line.substr(0, shown_line) + "...";
    lines.push_back(std::move(line));
    // After a last line without a line break, end is the text's size, so start passes it and the
    // loop stops.
    start = end + 1;
  }
  while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
  // Blank lines at the end are gone by now and take none of the n places; those in between do. Of
  // 12 lines with n = 10, the first 2 go.
  if (lines.size() > n) lines.erase(lines.begin(), lines.end() - std::ptrdiff_t(n));
  return lines;
}

}  // namespace cv
