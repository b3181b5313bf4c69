/*
 * Builds the command that opens reports.mdb with the program in access_exe, and hands it to the
 * host. The same paths take two forms: as spelled they go into the text for the failure message,
 * in native form into the program, its arguments and its working directory. The text is never run,
 * so a change to the arguments has to be made in both.
 */
#include "shell/reports_command.h"

#include "base/errors.h"
#include "base/text.h"
#include "platform/host.h"
#include "shell/shell_paths.h"
#include "state/scenario.h"

namespace cv {

std::string reports_dir(const Scenario& s) {
  return join_path(s.model_dir, "reports");
}

ReportsCommand build_reports_command(const Scenario& s) {
  const std::string r = reports_dir(s);
  const std::string db = join_path(r, "reports.mdb");
  const std::string ini = join_path(r, "calvane.ini");
  ReportsCommand c;
  c.text = s.access_exe + " " + db + " /ini " + ini;
  c.program = native_or_spelled(s.access_exe);
  c.args = {native_or_spelled(db), "/ini", native_or_spelled(ini)};
  c.working_dir = native_or_spelled(r);
  return c;
}

std::string reports_start_failure_message(const std::string& command) {
  return "Problem starting the Reporting Utility\nCommand string: \n\n" + lower(command) +
         "\n\nMake sure all of the compenents exist and are in the correct path.";
}

void reports_command(Scenario& s, Host& host) {
  const ReportsCommand command = build_reports_command(s);
  // The drive is not changed: only the directory, and a failure to change
  // it shows when the program cannot be started there.
  host.set_current_dir(command.working_dir);
  try {
    host.start_program(command.program, command.args, command.working_dir);
  } catch (const HostError& e) {
    // An overflow error from the start is dropped silently; any other HostError shows the command
    // text.
    if (e.number() != err::overflow)
      host.message(reports_start_failure_message(command.text), MsgKind::Exclamation, s.app_title);
  }
}

}  // namespace cv
