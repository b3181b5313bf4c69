#include "batch/runs.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "base/errors.h"
#include "base/text.h"
#include "platform/fs.h"
#include "platform/host.h"
#include "platform/reports_db.h"
#include "state/option_reader.h"
#include "state/scenario.h"
#include "state/services.h"

namespace cv::batch {
namespace {

namespace fsys = std::filesystem;

// The host of the up-front read: messages are collected, questions answered
// No, nothing is started, and ending the program unwinds to the caller.
class ReadingHost : public Host {
 public:
  void message(const std::string& text, MsgKind kind, const std::string&) override {
    messages.push_back({kind_name(kind), text});
  }
  // The question is kept among the messages, so the user can still see what was answered No for
  // them.
  bool ask_yes_no(const std::string& text, const std::string&) override {
    messages.push_back({"question", text});
    return false;
  }
  void set_busy(bool) override {}
  void beep() override {}
  void process_events() override {}
  [[noreturn]] void end_process(int code) override { throw ProcessEnded{code}; }
  LogChannel& log_channel() override { return log_; }
  std::optional<std::string> now_text() override { return std::nullopt; }
  std::string format_time(std::time_t) override { return {}; }
  std::string current_dir() override { return fsys::current_path().string(); }
  // Reports success but leaves the process's directory alone, so relative paths and current_dir()
  // keep their meaning during a read.
  bool set_current_dir(const std::string&) override { return true; }
  std::string program_dir() override { return current_dir(); }
  long long start_program(const std::string&, const std::vector<std::string>&,
                          const std::string&) override {
    throw HostError(err::file_not_found);
  }
  bool is_running(long long) override { return false; }
  bool start_editor(const std::string&) override { throw HostError(err::file_not_found); }

  std::vector<ReaderMessage> messages;

 private:
  LogChannel log_;  // never opened: the reader's log lines are dropped
};

// No main window: no status display to refresh.
class ReadingShell : public ShellHooks {
 public:
  void show_status() override {}
};

// A path text without a native form is passed on unchanged, so a later message or file check still
// has a name to work with.
std::string native_of(const std::string& path_text) {
  return native_path(path_text).value_or(path_text);
}

// Joins the period type, the month (type 1) or season (type 2), and the year. A number without a
// word is left out.
std::string period_text(const Scenario& s) {
  const char* type = word_for(period_type_words, s.period_type);
  std::string text = type ? type : "";
  if (s.period_type == 1) {
    if (const char* m = word_for(month_words, s.month_no)) text += std::string(" ") + m;
  } else if (s.period_type == 2) {
    if (const char* season = word_for(season_words, s.season_no)) text += std::string(" ") + season;
  }
  if (!s.episode_year.empty()) text += " " + s.episode_year;
  return text;
}

// The region in a few words: "50 states", "US total", "CA, NV, TX",
// "LOS ANGELES CA, ORANGE CA and 10 more".
std::string region_text(const Scenario& s) {
  // Levels 0 and 3 are told by the level alone; the region list is not looked at.
  if (s.region_level == 0) return "50 states";
  if (s.region_level == 3) return "US total";
  // Longer lists are cut after four names: 12 regions show 4 and "and 8 more".
  constexpr size_t shown = 4;
  std::string text;
  const size_t n = s.regions.size();
  for (size_t i = 0; i < n && i < shown; ++i) {
    const RegionCls& r = s.regions[i];
    // A state shows its abbreviation and a county its name with the abbreviation; either falls
    // back to the code when that text is empty.
    std::string name = r.isState || s.region_level == 1
                           ? (r.abbr.empty() ? r.code : r.abbr)
                           : (r.county.empty() ? r.code : trim(r.county) + " " + r.abbr);
    text += (i ? ", " : "") + trim(name);
  }
  if (n > shown) text += " and " + std::to_string(n - shown) + " more";
  if (n == 0) text = "no regions";
  return text;
}

// Problem texts are Windows-1252 while native paths are UTF-8, so paths are converted before they
// are put into one.
std::string display(const std::string& native) {
  return utf8_to_cp1252(native);
}

}  // namespace

std::string model_program(const ModelSetup& model) {
  return native_of(join_path(model.model_dir, model.model_exe));
}

std::string model_directory(const ModelSetup& model) {
  return native_of(model.model_dir);
}

std::string log_file_for(const std::string& option_file) {
  fsys::path p(option_file);
  fsys::path log = p;
  log.replace_extension(".log");
  // An option file "a.log" would otherwise be its own log and be overwritten; it gets "a.log.log",
  // while "a.inp" gets "a.log".
  if (log == p) return option_file + ".log";
  return log.string();
}

std::optional<double> Run::elapsed(Clock::time_point now) const {
  if (!started) return std::nullopt;
  auto end = ended ? *ended : now;
  // The system clock can be set back during a run, so a negative difference is shown as 0.
  return std::max(0.0, std::chrono::duration<double>(end - *started).count());
}

std::string Run::exit_text() const {
  // Tested first because a run ended at the time limit may also carry a signal or exit code, which
  // would hide the real reason.
  if (timed_out) return "time limit";
  if (status.signal) return signal_name(*status.signal);
  if (status.code) return *status.code == 0 ? "0" : "exit " + std::to_string(*status.code);
  return {};
}

// Checks the file itself first, then runs the reader on a fresh scenario. Failures end up in
// problem rather than being thrown by the reader's call, so one bad file does not keep the others
// from being read.
Run read_run(const std::string& option_file, const ModelSetup& model, ReportsDb& db) {
  Run r;
  // Made absolute because the model is started in the model directory, where a relative path would
  // mean another file.
  r.option_file = fsys::absolute(option_file).lexically_normal().string();
  r.log_file = log_file_for(r.option_file);
  std::error_code ec;
  if (!fsys::exists(r.option_file, ec)) {
    r.problem = "no such file";
    return r;
  }
  if (!fsys::is_regular_file(r.option_file, ec)) {
    r.problem = "not a file";
    return r;
  }
  if (!std::ifstream(r.option_file, std::ios::binary)) {
    r.problem = "cannot be opened for reading";
    return r;
  }
  // A list file holds one path a line, so such a path could not be written to one and read back.
  if (r.option_file.find('\n') != std::string::npos) {
    r.problem = "its path holds a line break";
    return r;
  }

  Scenario s;
  s.model_dir = model.model_dir;
  s.model_exe = model.model_exe;
  s.data_dir = model.data_dir;
  s.case_insensitive_fs = model.case_insensitive_fs;
  fsys::path p(r.option_file);
  // The scenario holds path texts, so the native folder and file name are converted separately.
  s.opt_dir = path_text(p.parent_path().string());
  s.opt_file = path_text(p.filename().string());

  ReadingHost host;
  ReadingShell shell;
  Services sv{s, host, db, shell};
  bool ended = false;
  ReadOutcome outcome;
  try {
    outcome = read_option_file(sv);
  } catch (const ProcessEnded&) {
    // Thrown by ReadingHost::end_process; caught apart from other exceptions because the cause is
    // then in the messages, not in the exception.
    ended = true;
  } catch (const std::exception& e) {
    r.problem = e.what();
  }
  // Copied however the read ended, and before the problem is chosen, since that may use the last
  // message.
  r.messages = host.messages;

  // The first cause found wins: an exception, then an ended program, then a refused file, then a
  // missing file name.
  if (!r.problem.empty()) {
    // a failure the reader did not handle itself
  } else if (ended) {
    r.problem = r.messages.empty() ? "the reader ended the program" : r.messages.back().text;
  } else if (outcome.result != ReadResult::read) {
    // A file the program would refuse (no one picks another one here), or
    // one that could not be read: the message the reader showed says why.
    r.problem = outcome.message;
  } else if (s.msg_file_name.empty()) {
    r.problem = "/RUNFILES/ names no MESSAGE file";
  } else if (s.out_data_name.empty()) {
    r.problem = "/RUNFILES/ names no OUTPUT DATA file";
  }
  // batch_problems relies on this: a run is readable exactly when it has no problem text.
  r.readable = r.problem.empty();

  // Filled in after a failed read too, with whatever the scenario holds by then.
  r.title1 = s.title1str;
  r.period = period_text(s);
  r.region = region_text(s);
  // Without a name the path stays empty; joining would give the bare folder.
  if (!s.msg_file_name.empty())
    r.message_file = native_of(join_path(s.msg_file_dir, s.msg_file_name));
  if (!s.out_data_name.empty())
    r.output_file = native_of(join_path(s.out_data_dir, s.out_data_name));
  r.message.path = r.message_file;
  r.output.path = r.output_file;
  return r;
}

namespace {

// One run's claim on a path, with the role it is named by in the problem text.
struct Use {
  size_t run;
  const char* role;
};

// The path that names the same file as path for every run: symbolic links
// and "." and ".." resolved as far as the path exists.
std::string resolved(const std::string& path) {
  std::error_code ec;
  fsys::path p = fsys::weakly_canonical(fsys::absolute(path, ec), ec);
  // When the path cannot be resolved, its spelling is compared instead, with "." and ".." removed
  // as text.
  return ec ? fsys::path(path).lexically_normal().string() : p.string();
}

std::string row_name(const std::vector<Run>& runs, size_t i) {
  // Rows are counted from 1 for the user: index 0 is "row 1".
  return "row " + std::to_string(i + 1) + " (" +
         display(fsys::path(runs[i].option_file).filename().string()) + ")";
}

}  // namespace

// Groups the four files of each readable run by resolved path; a path with two or more uses is a
// conflict, even within one run. Unreadable runs are reported and left out, as their paths may be
// empty and would seem to clash. Unreadable files come first in row order, then conflicts sorted
// by path.
std::vector<std::string> batch_problems(const std::vector<Run>& runs) {
  std::vector<std::string> problems;
  std::map<std::string, std::vector<Use>> uses;
  for (size_t i = 0; i < runs.size(); ++i) {
    const Run& r = runs[i];
    if (!r.readable) {
      problems.push_back(row_name(runs, i) + " cannot be run: " + r.problem);
      continue;
    }
    uses[resolved(r.option_file)].push_back({i, "option file"});
    uses[resolved(r.message_file)].push_back({i, "message file"});
    uses[resolved(r.output_file)].push_back({i, "output file"});
    uses[resolved(r.log_file)].push_back({i, "log file"});
  }
  for (const auto& [path, users] : uses) {
    if (users.size() < 2) continue;
    std::string text = display(path) + " is";
    for (size_t k = 0; k < users.size(); ++k) {
      // Three users read "the output file of row 1 (...), the log file of row 2 (...) and the
      // option file of row 3 (...)".
      text += k == 0 ? " " : (k + 1 == users.size() ? " and " : ", ");
      text += std::string("the ") + users[k].role + " of " + row_name(runs, users[k].run);
    }
    problems.push_back(text);
  }
  return problems;
}

// A time that cannot be read, such as that of a missing output, counts as out of date, so the
// model runs.
bool up_to_date(const Run& run, const ModelSetup& model) {
  std::error_code ec;
  auto output = fsys::last_write_time(run.output_file, ec);
  if (ec) return false;
  auto option = fsys::last_write_time(run.option_file, ec);
  if (ec) return false;
  auto program = fsys::last_write_time(model_program(model), ec);
  if (ec) return false;
  // Strictly newer: with equal times the order of writing is unknown, so the run is repeated.
  return output > option && output > program;
}

}  // namespace cv::batch
