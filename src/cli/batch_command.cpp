// cv-opt batch [FILE...] [--list LIST]: runs the core model once per option
// file, several at once on this machine or as one Slurm job array, with the
// batch engine the Batch window uses. On a terminal a one-line progress bar
// with counts and time left; otherwise one line per finished run. Exit
// status 0 only when every run succeeded.
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "base/text.h"
#include "batch/batch_files.h"
#include "batch/runner.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "platform/reports_db.h"

namespace cv::cli {
namespace {

namespace fsys = std::filesystem;
using namespace cv::batch;

// An unset optional means that the option was not given; batch_main and the helpers below then
// choose the default.
struct BatchArguments {
  std::vector<std::string> files;
  std::vector<std::string> lists;
  std::optional<std::string> home, model, engine, report, db;
  std::optional<int> jobs;
  std::vector<std::string> sbatch_args;
  bool only_out_of_date = false;
  // Seconds per run; 0 means no limit, which the command line cannot ask for because --timeout
  // takes only values above 0.
  double timeout = 0;
  bool case_insensitive = false;
};

// Takes both "--jobs=4" and "--jobs 4"; the second form moves i on, so the caller's loop does not
// read the value as a file. The next word is taken even when it begins with a dash, which lets
// "--sbatch-arg --exclusive" work. The caller must have matched the name with is_option first.
std::string value_after(int argc, char** argv, int& i, const std::string& name) {
  std::string arg = argv[i];
  std::string value;
  if (arg.size() > name.size() && arg[name.size()] == '=')
    value = arg.substr(name.size() + 1);
  else if (i + 1 < argc)
    value = argv[++i];
  else
    throw UsageError(name + " needs a value");
  if (value.empty()) throw UsageError(name + " needs a value");
  return value;
}

// The test for '=' keeps a longer word such as "--listing" from passing as "--list".
bool is_option(const std::string& arg, const std::string& name) {
  return arg == name || (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
                         arg[name.size()] == '=');
}

double positive_number(const std::string& text, const std::string& name) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // Trailing text such as "30s" leaves *end set. Writing !(v > 0) instead of v <= 0 also refuses
  // NaN, and isfinite refuses "inf", which strtod accepts.
  if (!end || *end || !(v > 0) || !std::isfinite(v))
    throw UsageError(name + " needs a number of seconds above 0: " + text);
  return v;
}

int jobs_value(const std::string& text) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // A number too large for long comes back as LONG_MAX and fails the upper bound, so errno need
  // not be read, and the cast to int cannot overflow.
  if (!end || *end || v < 1 || v > 100000)
    throw UsageError("--jobs needs a whole number from 1: " + text);
  return static_cast<int>(v);
}

// Files and options may come in any order; after "--" all words are files, and a lone "-" is a
// file name too. Repeating --list or --sbatch-arg adds to the list, while for the other options
// with a value the last one wins. The checks on combinations wait until the loop is over, so that
// order does not matter.
BatchArguments parse_batch_arguments(int argc, char** argv) {
  BatchArguments a;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (options_end || arg.empty() || arg[0] != '-' || arg == "-") {
      a.files.push_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "--help" || arg == "-h") {
      throw HelpRequested{};
    } else if (arg == "--only-out-of-date") {
      a.only_out_of_date = true;
    } else if (arg == "--case-insensitive") {
      a.case_insensitive = true;
    } else if (is_option(arg, "--list")) {
      a.lists.push_back(value_after(argc, argv, i, "--list"));
    } else if (is_option(arg, "--home")) {
      a.home = value_after(argc, argv, i, "--home");
    } else if (is_option(arg, "--model")) {
      a.model = value_after(argc, argv, i, "--model");
    } else if (is_option(arg, "--engine")) {
      a.engine = value_after(argc, argv, i, "--engine");
    } else if (is_option(arg, "--db")) {
      a.db = value_after(argc, argv, i, "--db");
    } else if (is_option(arg, "--report")) {
      a.report = value_after(argc, argv, i, "--report");
    } else if (is_option(arg, "--jobs")) {
      a.jobs = jobs_value(value_after(argc, argv, i, "--jobs"));
    } else if (is_option(arg, "--timeout")) {
      a.timeout = positive_number(value_after(argc, argv, i, "--timeout"), "--timeout");
    } else if (is_option(arg, "--sbatch-arg")) {
      a.sbatch_args.push_back(value_after(argc, argv, i, "--sbatch-arg"));
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  if (a.home && a.model) throw UsageError("--home and --model exclude each other");
  if (a.files.empty() && a.lists.empty()) throw UsageError("no option files (FILE or --list)");
  if (const char* v = std::getenv("CV_CASE_INSENSITIVE"); v && std::string(v) == "1")
    a.case_insensitive = true;
  return a;
}

// The cv-gui.ini the program itself would read when neither --home nor
// --model is given.
std::string default_ini() {
  // An empty XDG_CONFIG_HOME counts as unset. Without HOME the path starts at the current
  // directory.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  fsys::path dir =
      config && *config ? fsys::path(config) : fsys::path(home ? home : ".") / ".config";
  return (dir / "cv-gui" / "cv-gui.ini").string();
}

// Finds the model from --model, split into directory and file name, or else from a cv-gui.ini.
// With --model both parts must be spellable in Windows-1252, or scenario_path_text throws.
ModelSetup model_setup(const BatchArguments& a) {
  ModelSetup m;
  if (a.model) {
    std::string exe = existing_file(*a.model);
    fsys::path p(exe);
    m.model_dir = scenario_path_text(p.parent_path().string(), *a.model);
    m.model_exe = scenario_path_text(p.filename().string(), *a.model);
  } else {
    std::string ini = a.home ? absolute_path(*a.home) + "/cv-gui.ini" : default_ini();
    std::error_code ec;
    if (!fsys::exists(ini, ec))
      throw CliError("no cv-gui.ini at " + ini + " (give --home DIR or --model PATH)");
    try {
      m = read_model_setup(ini);
    } catch (const BatchFileError& e) {
      throw CliError(e.what());
    }
  }
  // Must come after read_model_setup, whose result replaces the whole of m and would drop the
  // flag.
  m.case_insensitive_fs = a.case_insensitive;
  std::error_code ec;
  // Checked once here, so a missing model stops the command before a batch is built instead of
  // failing run after run.
  if (!fsys::is_regular_file(model_program(m), ec))
    throw CliError("the model " + cp1252_to_utf8(model_program(m)) + " does not exist");
  return m;
}

// Files named on the command line come first, then those of the lists in the order given.
// Duplicates are kept at this stage.
std::vector<std::string> option_files(const BatchArguments& a) {
  std::vector<std::string> files;
  for (const auto& f : a.files) files.push_back(absolute_path(f));
  for (const auto& list : a.lists) {
    try {
      for (auto& f : read_list(absolute_path(list))) files.push_back(std::move(f));
    } catch (const BatchFileError& e) {
      throw CliError(e.what());
    }
  }
  // The parser has made sure of a FILE or a --list, so nothing here means that the lists were
  // empty.
  if (files.empty()) throw CliError("the lists name no option files");
  return files;
}

// The type a signal handler may write. The handler does no more than set it; the loop in
// batch_main does the stopping.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void on_interrupt(int) {
  interrupted = 1;
}

// Ctrl-C (or a TERM) stops the batch in order; a second one ends cv-opt at once.
class InterruptGuard {
 public:
  // The flag is cleared before the handlers go in, so a signal that arrives during setup is not
  // wiped out. SA_RESETHAND works per signal: after a first Ctrl-C a second one takes the default
  // action, but a TERM still reaches the handler once.
  InterruptGuard() {
    interrupted = 0;
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &old_int_);
    sigaction(SIGTERM, &sa, &old_term_);
  }
  ~InterruptGuard() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGTERM, &old_term_, nullptr);
  }

 private:
  struct sigaction old_int_ {
  }, old_term_{};
};

std::string duration_text(double seconds) {
  return clock_text(std::llround(seconds));
}

std::string progress_bar(const Progress& p) {
  constexpr int width = 24;
  // Integer division rounds down, so the bar is full only when all runs have ended: 99 of 100
  // gives 24 * 99 / 100 = 23 marks. An empty batch shows a full bar. ended() must not exceed
  // total, or the count of dots would go below zero.
  const int filled = p.total ? static_cast<int>(width * p.ended() / p.total) : width;
  std::ostringstream out;
  out << '[' << std::string(static_cast<size_t>(filled), '#')
      << std::string(static_cast<size_t>(width - filled), '.') << "] " << p.ended() << '/'
      << p.total << "  running " << p.running << "  done " << p.done + p.skipped;
  if (p.failed) out << "  failed " << p.failed;
  if (p.stopped) out << "  stopped " << p.stopped;
  out << "  " << duration_text(p.elapsed);
  if (p.time_left) out << "  " << duration_text(*p.time_left) << " left";
  return out.str();
}

// One finished run: state, exit, elapsed, the option file, and what went wrong.
std::string run_line(const Run& r) {
  // Columns are separated by tabs, and a missing exit or elapsed time is written as "-" so that
  // the option file stays in the fourth column. Detail and log follow only where they apply.
  std::ostringstream out;
  std::string exit = r.exit_text();
  out << state_name(r.state) << '\t' << (exit.empty() ? "-" : exit) << '\t';
  if (auto e = r.elapsed(Clock::now()))
    out << duration_text(*e);
  else
    out << '-';
  out << '\t' << r.option_file;
  if (!r.detail.empty()) out << '\t' << cp1252_to_utf8(r.detail);
  if (r.state == RunState::failed) out << "\t(log: " << r.log_file << ')';
  return out.str();
}

// On a terminal the bar occupies the last line, and shown_ is its length there. A line printed
// above it must clear it first, and the next progress() draws it again.
class Reporter {
 public:
  explicit Reporter(bool terminal) : terminal_(terminal) {}

  void ended(const Run& r) {
    if (terminal_) {
      // On a terminal these runs show up in the bar's count alone, so the lines that scroll by are
      // the ones needing attention.
      if (r.state == RunState::done || r.state == RunState::skipped) return;
      clear();
      std::cout << run_line(r) << '\n';
    } else {
      std::cout << run_line(r) << '\n' << std::flush;
    }
  }
  void progress(const Progress& p) {
    if (!terminal_) return;
    std::string bar = progress_bar(p);
    std::cout << '\r' << bar;
    // Blanks cover the tail of a longer old bar: after 60 characters, a bar of 52 is followed by 8
    // blanks.
    if (bar.size() < shown_) std::cout << std::string(shown_ - bar.size(), ' ');
    std::cout << std::flush;
    shown_ = bar.size();
  }
  void finish(const Progress& p) {
    if (terminal_) {
      // The loop draws at intervals, so the last runs may have ended since; this draws the final
      // counts.
      progress(p);
      std::cout << '\n';
    }
    std::cout << p.done << " done, " << p.skipped << " up to date, " << p.failed << " failed, "
              << p.stopped << " stopped, in " << duration_text(p.elapsed) << '\n'
              << std::flush;
  }

 private:
  void clear() {
    if (shown_) std::cout << '\r' << std::string(shown_, ' ') << '\r';
    shown_ = 0;
  }
  bool terminal_;
  size_t shown_ = 0;
};

}  // namespace

// Everything that can be refused is checked before the runner starts: arguments, engine name,
// model, files, then the batch as a whole. The result is 130 after an interrupt, exit_ok when no
// run failed or was stopped, and exit_failure otherwise.
int batch_main(int argc, char** argv) {
  BatchArguments args = parse_batch_arguments(argc, argv);
  const std::string engine_name = args.engine.value_or("local");
  std::unique_ptr<Engine> engine;
  try {
    engine = make_engine(engine_name);
  } catch (const EngineError& e) {
    throw UsageError(e.what());
  }
  ModelSetup model = model_setup(args);
  std::vector<std::string> files = option_files(args);

  std::vector<Run> runs;
  {
    // The block ends the database object's life once the runs are read, before the batch starts.
    PinnedReportsDb db(make_reports_db(), args.db
                                              ? std::optional<std::string>(existing_file(*args.db))
                                              : std::nullopt);
    for (const auto& f : files) runs.push_back(read_run(f, model, db));
  }
  for (const Run& r : runs)
    for (const auto& m : r.messages)
      if (r.readable) std::cerr << r.option_file << ": " << cp1252_to_utf8(m.text) << '\n';
  std::vector<std::string> problems = batch_problems(runs);
  if (!problems.empty()) {
    std::cerr << "cv-opt batch: the batch cannot start:\n";
    for (const auto& p : problems) std::cerr << "  " << cp1252_to_utf8(p) << '\n';
    return exit_failure;
  }

  RunnerOptions options;
  options.only_out_of_date = args.only_out_of_date;
  options.engine.time_limit = args.timeout;
  options.engine.scheduler_args = args.sbatch_args;
  // --jobs wins. Otherwise a local batch gets default_width, and another engine gets the number of
  // runs, which leaves the limit to the cluster: 200 runs become "--array=0-199%200".
  options.engine.width = args.jobs                ? *args.jobs
                         : engine_name == "local" ? default_width(runs.size())
                                                  : static_cast<int>(runs.size());

  // Declared before the runner, so it is destroyed after it and the handlers stay in place while
  // the runner is torn down.
  InterruptGuard guard;
  // The loop below reads states from runs by index, so the vector must keep its size and order
  // while the runner works.
  Runner runner(runs, std::move(engine), model);
  try {
    runner.start(options);
  } catch (const EngineError& e) {
    throw CliError(e.what());
  }
  Reporter reporter(::isatty(STDOUT_FILENO) == 1);
  for (const Run& r : runs)
    if (r.state == RunState::skipped) reporter.ended(r);
  // Set a second back so that the first pass draws the bar at once.
  auto last_bar = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  while (!runner.finished()) {
    // Stopping does not leave the loop: it goes on until the runner has finished, so that stopped
    // runs are still reported and counted. The stopping() test keeps later passes from asking
    // again.
    if (interrupted && !runner.stopping()) runner.stop();
    // The indexes may include runs that have merely started, hence the test for a final state.
    for (size_t i : runner.poll(std::chrono::milliseconds(200)))
      if (is_final(runs[i].state)) reporter.ended(runs[i]);
    auto now = std::chrono::steady_clock::now();
    if (now - last_bar >= std::chrono::milliseconds(200)) {
      reporter.progress(runner.progress());
      last_bar = now;
    }
  }
  Progress p = runner.progress();
  reporter.finish(p);
  // Written after failures and interrupts too, before the exit status is chosen. If writing fails,
  // the CliError takes the place of that status.
  if (args.report) {
    try {
      write_results(absolute_path(*args.report), runs);
    } catch (const BatchFileError& e) {
      throw CliError(e.what());
    }
  }
  // 128 + 2, the shell's convention for an end by SIGINT; a TERM gives the same value here.
  if (interrupted) return 130;
  return p.failed == 0 && p.stopped == 0 ? exit_ok : exit_failure;
}

}  // namespace cv::cli
