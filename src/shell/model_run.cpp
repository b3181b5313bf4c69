#include "shell/model_run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "base/errors.h"
#include "base/text.h"
#include "platform/busy_pointer.h"
#include "platform/fs.h"
#include "platform/host.h"
#include "shell/shell_paths.h"
#include "state/scenario.h"
#include "state/services.h"

namespace cv {
namespace {

constexpr const char* command_file_name = "calvane.bat";
constexpr const char* program_info_file_name = "calvane.pif";

std::string absolute_native(const std::string& text, const std::string& current_dir) {
  std::string p = native_or_spelled(text);
  if (p.empty() || p[0] == '/' || current_dir.empty()) return p;
  return current_dir + "/" + p;
}

void write_command_file(const Scenario& s) {
  const std::string path = native_or_spelled(join_path(s.model_dir, command_file_name));
  const std::string text = command_file_text(s);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw HostError(file_error_number(errno, FileUse::Creating));
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  int write_errno = errno;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) throw HostError(file_error_number(write_errno ? write_errno : errno, FileUse::Creating));
}

// A failure of the save before the model is started, reported like the
// failures of the File commands.
void report_save_failure(Host& host, const HostError& e) {
  host.log_channel().write_line("Cancelled error  0 ");
  // A save the user cancelled is no failure: the log keeps it.
  if (e.number() != err::dialog_cancelled)
    host.message("Error: Cannot save file: " + e.text(), MsgKind::Plain, "");
}

void report_start_failure(Services& sv, int number, const std::string& command) {
  if (number != err::overflow)
    sv.host.message(model_start_failure_message(command), MsgKind::Exclamation, sv.state.app_title);
  sv.host.log_channel().write_line(model_start_failure_log_line(number, command));
}

// Window events are processed before every check. Processing them waits
// for the next event when none is pending, and the model's end is one, so
// the wait neither spins nor sleeps: an event is handled as soon as it comes.
void wait_until_ended(Host& host, long long pid) {
  for (;;) {
    host.process_events();
    if (!host.is_running(pid)) return;
  }
}

}  // namespace

std::string command_file_text(const Scenario& s) {
  return "CD " + s.model_dir + "\r\n" + s.model_exe + " " + join_path(s.opt_dir, s.opt_file) +
         "\r\n";
}

ModelCommand build_model_command(const Scenario& s, const std::string& current_dir) {
  ModelCommand c;
  c.working_dir = native_or_spelled(s.model_dir);
  if (s.host_version == direct_start_version) {
    const std::string exe = join_path(s.model_dir, s.model_exe);
    const std::string opt = join_path(s.opt_dir, s.opt_file);
    c.text = exe + " " + opt;
    c.program = native_or_spelled(exe);
    c.args = {absolute_native(opt, current_dir)};
  } else {
    c.text = program_info_file_name;
    c.program = native_or_spelled(join_path(s.model_dir, program_info_file_name));
    c.uses_command_file = true;
  }
  return c;
}

std::string model_start_failure_message(const std::string& command) {
  return "Problem starting Core Model\n\nCommand string: " + lower(command) +
         "\n\nMake sure the Core model executable exists and is in the correct path.";
}

std::string model_start_failure_log_line(int number, const std::string& command) {
  return "Problem running file error number " + std::to_string(number) + " command string " +
         command;
}

std::string model_error_file(Host& host) {
  return host.state_dir() + "/model-stderr.txt";
}

namespace {

// The model's error output goes to a file of its own, made here first so a
// place that cannot be written never keeps the model from starting.
std::string prepare_error_file(Host& host) {
  const std::string path = model_error_file(host);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return {};
  std::fclose(f);
  return path;
}

std::string native_message_file(const Scenario& s) {
  std::string p = native_or_spelled(join_path(s.msg_file_dir, s.msg_file_name));
  if (!p.empty() && p[0] != '/') p = native_or_spelled(s.model_dir) + "/" + p;
  return p;
}

constexpr size_t tail_lines = 8;

}  // namespace

void run_model(Services& sv, const std::function<void()>& update_default_option_file,
               RunObserver* observer) {
  Host& host = sv.host;
  Scenario& s = sv.state;

  // 1. Save the scenario into the current option file.
  try {
    BusyPointer busy(host);
    update_default_option_file();
  } catch (const HostError& e) {
    report_save_failure(host, e);
    host.set_current_dir(host.program_dir());
    return;
  }

  // The option file's path is taken before the current directory changes,
  // so a relative one still names the file just saved.
  const ModelCommand command = build_model_command(s, host.current_dir());
  RunFacts facts;
  facts.opt_file = s.opt_file;
  if (!s.msg_file_name.empty()) facts.message_file = join_path(s.msg_file_dir, s.msg_file_name);
  const std::string message_path = native_message_file(s);
  facts.message_before = stamp_of(message_path);
  long long pid = 0;
  const auto started = std::chrono::steady_clock::now();
  try {
    // 2. The model's directory becomes the current directory.
    if (!host.set_current_dir(command.working_dir)) throw HostError(err::path_not_found);
    // 4. and 5. Start the model, directly or through the command file.
    if (command.uses_command_file) write_command_file(s);
    facts.error_file = prepare_error_file(host);
    host.set_error_file(facts.error_file);
    pid = host.start_program(command.program, command.args, command.working_dir);
    if (observer) observer->run_started(pid);
    // 6. to 8. Wait, processing events, until it has ended.
    BusyPointer busy(host);
    wait_until_ended(host, pid);
  } catch (const HostError& e) {
    report_start_failure(sv, e.number(), command.text);
    host.set_current_dir(host.program_dir());
    return;
  }
  facts.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  facts.end = host.program_end(pid);
  facts.stopped = observer && observer->run_stopped();
  facts.message_after = stamp_of(message_path);
  facts.error_tail = last_lines(facts.error_file, tail_lines);
  facts.message_tail = last_lines(message_path, tail_lines);
  // 9. and 10.
  sv.shell.show_status();
  host.set_current_dir(host.program_dir());
  if (observer) observer->run_ended(facts);
  if (judge_run(facts) == RunResult::Failed)
    host.message(run_failure_message(facts), MsgKind::Exclamation, s.app_title);
}

}  // namespace cv
