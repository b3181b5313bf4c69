// What the cv-opt commands share: their arguments, the reports database
// they use, and the scenario set up and read from FILE.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/console_host.h"
#include "platform/reports_db.h"
#include "state/option_reader.h"
#include "state/scenario.h"
#include "state/services.h"

namespace cv::cli {

// A wrong command line: the message, then a hint to the usage text.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// --help among a command's arguments.
struct HelpRequested {};
// A failure of the command: one line on stderr, exit status 1.
struct CliError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_ended = 2;  // the option file reader ended the program

struct Arguments {
  std::string file;
  std::optional<std::string> model_dir, data_dir, db, out, state;
  bool json = false;
  bool case_insensitive = false;  // --case-insensitive or CV_CASE_INSENSITIVE=1
};

// Which options a command accepts.
struct CommandOptions {
  bool json = false;
  bool out = false;
  bool state = false;
};

// Parses the arguments after the command's name (argv[0] is the name).
// Throws UsageError.
Arguments parse_arguments(int argc, char** argv, const CommandOptions& accepted);

// A native absolute path for a path given on the command line, without a
// trailing separator. A path with a drive letter ("C:\MODEL") is kept as
// it is, for the drive map to resolve.
std::string absolute_path(const std::string& text);
bool has_drive(const std::string& text);

// The native path a path given on the command line names: made absolute, a
// drive letter resolved through the drive map, components matched without
// regard to case as the program matches them. nullopt when the drive is not
// mapped.
std::optional<std::string> argument_native(const std::string& text);

// The path text (Windows-1252, as the scenario holds paths) of an absolute
// path of the command line (absolute_path) or of the host. Throws CliError,
// naming given, when a character of it has no Windows-1252 form.
std::string scenario_path_text(const std::string& path, const std::string& given);

// The reports database of a run: the engine, opened at --db when given
// (whatever path the program would open), else where the program opens it.
class PinnedReportsDb : public ReportsDb {
 public:
  PinnedReportsDb(std::unique_ptr<ReportsDb> engine, std::optional<std::string> native_path)
      : engine_(std::move(engine)), path_(std::move(native_path)) {}
  void open(const std::string& native_path) override {
    engine_->open(path_ ? *path_ : native_path);
  }
  void close() override { engine_->close(); }
  bool is_open() const override { return engine_->is_open(); }
  std::unique_ptr<Recordset> query(const std::string& sql,
                                   const std::vector<std::string>& params) override {
    return engine_->query(sql, params);
  }
  void stream(const std::string& sql, const std::vector<std::string>& params,
              RowSink& sink) override {
    engine_->stream(sql, params, sink);
  }

 private:
  std::unique_ptr<ReportsDb> engine_;
  std::optional<std::string> path_;
};

// The native path (argument_native) of an existing ordinary file given on
// the command line; else a CliError ("no such file: ...", "not a file: ...").
std::string existing_file(const std::string& text);

// One run of a command over FILE.
class Session {
 public:
  // Checks FILE (and --db when given) and sets up the scenario: opt_dir and
  // opt_file from FILE, model_dir, data_dir, the letter-case behaviour.
  // Throws CliError. echo: print messages on stderr as they are raised.
  Session(const Arguments& args, bool echo);

  // Reads FILE as the program's reader does. When the reader wants another
  // file there is no one to choose it: FILE stays the file read, as after a
  // cancelled choice.
  ReadOutcome read();

 private:
  std::string file_native_;  // checked first, so a missing FILE is the first error

 public:
  Scenario state;
  ConsoleHost host;
  ConsoleShellHooks shell;
  PinnedReportsDb db;
  Services services{state, host, db, shell};

  // FILE as a native path.
  const std::string& file_native() const { return file_native_; }
};

// Writes the session's scenario to target (the native path of OUT, as given
// on the command line) with the session's file as the template: into a new
// file beside target that, once complete, takes target's place, so a failed
// write leaves target as it was. Throws CliError naming out.
void write_out(Session& session, const std::string& out, const std::string& target);

}  // namespace cv::cli
