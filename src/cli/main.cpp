// cv-opt: reads and writes option files with the program's own reader and
// writer, for scripts and for checking files.
#include <cstring>
#include <iostream>
#include <string>

#include "base/errors.h"
#include "base/text.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "platform/host.h"

namespace {

// Adjacent literals joined into one text, kept by hand: a new command or option has to be added
// here as well as where it is parsed. It goes to stdout when help is asked for and to stderr when
// the command is missing or unknown.
constexpr const char* usage_text =
    "Usage:\n"
    "  cv-opt show FILE [--model-dir DIR] [--data-dir DIR] [--db PATH] [--json] "
    "[--case-insensitive]\n"
    "  cv-opt save FILE --out OUT [--model-dir DIR] [--data-dir DIR] [--db PATH] "
    "[--state STATE.json] [--case-insensitive]\n"
    "  cv-opt sql --db PATH \"QUERY\" [--param VALUE]...\n"
    "  cv-opt batch [FILE...] [--list LIST] [--home DIR | --model PATH] [--jobs N]\n"
    "         [--engine local|slurm] [--sbatch-arg ARG]... [--only-out-of-date] [--timeout S]\n"
    "         [--report FILE.csv|FILE.json] [--db PATH] [--case-insensitive]\n"
    "  cv-opt sweep BASE --out-dir DIR --vary KEY=V1,V2,... [--vary ...] [--model-dir DIR]\n"
    "         [--data-dir DIR] [--db PATH] [--case-insensitive]\n"
    "\n"
    "  show   reads FILE as the program does and prints the scenario; --json prints one\n"
    "         JSON object with every state value and the messages the reader raised\n"
    "  save   reads FILE, replaces the values given in STATE.json (the shape of show --json,\n"
    "         any subset of its keys; \"-\" reads stdin) and writes OUT with FILE as template\n"
    "  sql    runs a read-only query (Jet SQL; each ? takes the next --param value) on a\n"
    "         reports database and prints the column names and rows, tab-separated\n"
    "  batch  runs the core model once per option file (FILEs and the lines of LIST), N at\n"
    "         once (default: the processors) on this machine or as one Slurm job array;\n"
    "         the model from DIR/cv-gui.ini or PATH; every file is read and checked first\n"
    "  sweep  writes one option file per combination of the --vary values (keys as in\n"
    "         show --json; a value with several parts, such as a region list, joins them\n"
    "         with +) by merge-saving BASE, and DIR/batch.list for cv-opt batch\n"
    "\n"
    "  --model-dir DIR      the model directory (default: FILE's directory)\n"
    "  --data-dir DIR       the data directory\n"
    "  --db PATH            the reports database (default: MODEL_DIR/reports/reports.mdb)\n"
    "  --case-insensitive   upper-case file names on read and lower-case them on write, as\n"
    "                       on a case-insensitive host (also CV_CASE_INSENSITIVE=1)\n"
    "\n"
    "Exit status: 0 done; 1 a failure or a wrong command line (the reason on stderr), or\n"
    "(batch) a run that did not succeed; 2 (show, save and sweep) the option file reader\n"
    "ended the program (its message is on stderr); 130 (batch) stopped by Ctrl-C.\n";

using Command = int (*)(int, char**);

struct CommandEntry {
  const char* name;
  Command run;
};

// The names main accepts as its first argument. A command missing from this table is reported as
// unknown, whatever the usage text says.
const CommandEntry commands[] = {
    {"show", cv::cli::show_main},   {"save", cv::cli::save_main},   {"sql", cv::cli::sql_main},
    {"batch", cv::cli::batch_main}, {"sweep", cv::cli::sweep_main},
};

// Writes message as it is, so Windows-1252 text has to be converted by the caller, as the
// HostError handler does. Returning the status lets a handler report and leave in one statement.
int fail(const std::string& message) {
  std::cerr << "cv-opt: " << message << '\n';
  return cv::cli::exit_failure;
}

// Runs a command; every failure becomes one line on stderr and a status.
int run_guarded(Command run, int argc, char** argv) {
  // The order of the handlers matters: UsageError and CliError are runtime_errors, so the
  // std::exception handler has to come after them or it would take both. HelpRequested has no base
  // class and would escape without a handler of its own.
  try {
    return run(argc, argv);
  } catch (const cv::cli::HelpRequested&) {
    std::cout << usage_text;
    return cv::cli::exit_ok;
  } catch (const cv::cli::UsageError& e) {
    // argv[0] is the command's name here, not the program's, because main passes its arguments on
    // shifted by one.
    std::cerr << "cv-opt " << argv[0] << ": " << e.what() << "\n"
              << "Try 'cv-opt --help'.\n";
    return cv::cli::exit_failure;
  } catch (const cv::cli::CliError& e) {
    return fail(e.what());
  } catch (const cv::ProcessEnded&) {
    // The code given to end_process is dropped: whatever it was, the exit status is 2, which
    // scripts can tell from an ordinary failure.
    return cv::cli::exit_ended;  // the message is already on stderr
  } catch (const cv::HostError& e) {
    return fail(cv::cp1252_to_utf8(e.text()) + " (" + std::to_string(e.number()) + ")");
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Without a command there is nothing to run, and argv[1] must not be read as a name.
  if (argc < 2) {
    std::cerr << usage_text;
    return cv::cli::exit_failure;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    std::cout << usage_text;
    return cv::cli::exit_ok;
  }
  // Names must match exactly, including case. For "cv-opt show a.opt" argc is 3, and show_main
  // gets argc 2 with argv[0] "show" and argv[1] "a.opt".
  for (const auto& c : commands)
    if (name == c.name) return run_guarded(c.run, argc - 1, argv + 1);
  std::cerr << "cv-opt: unknown command " << name << "\n" << usage_text;
  return cv::cli::exit_failure;
}
