/*
 * Reads the command line of commands that work on one FILE, and turns typed paths into the forms
 * needed later. absolute_path comes first; from its result argument_native makes the path to open
 * and scenario_path_text the Windows-1252 text a scenario stores. Session builds on both: its
 * constructor checks the files and fills the state from the parsed Arguments, after which read()
 * loads the option file.
 */
#include "cli/cli_common.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/text.h"
#include "platform/fs.h"
#include "state/option_reader.h"

namespace cv::cli {

namespace fsys = std::filesystem;

namespace {

// Blanks around the value and its case do not matter, so " yes " turns it on; a value not listed
// counts as off.
bool env_case_insensitive() {
  const char* v = std::getenv("CV_CASE_INSENSITIVE");
  if (!v) return false;
  std::string t = upper(trim(v));
  return t == "1" || t == "TRUE" || t == "YES" || t == "ON";
}

// The option's value: "--name=value" or the next argument.
std::string option_value(int argc, char** argv, int& i, const std::string& name,
                         const std::string& arg) {
  if (arg.size() > name.size() && arg[name.size()] == '=') return arg.substr(name.size() + 1);
  if (i + 1 >= argc) throw UsageError(name + " needs a value");
  return argv[++i];
}

// Pointers to members let one loop serve all options with a value: a new one needs a row here, not
// another branch in the parser.
struct ValueOption {
  const char* name;
  std::optional<std::string> Arguments::*member;
  bool CommandOptions::*accepted;  // nullptr: every command takes it
};

const ValueOption value_options[] = {
    {"--model-dir", &Arguments::model_dir, nullptr},
    {"--data-dir", &Arguments::data_dir, nullptr},
    {"--db", &Arguments::db, nullptr},
    {"--out", &Arguments::out, &CommandOptions::out},
    {"--state", &Arguments::state, &CommandOptions::state},
};

// Whether arg is the option name, alone or as "name=value".
bool names_option(const std::string& arg, const std::string& name) {
  return arg == name || (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
                         arg[name.size()] == '=');
}

bool parse_value_option(int argc, char** argv, int& i, const CommandOptions& accepted,
                        Arguments& a) {
  std::string arg = argv[i];
  for (const auto& o : value_options) {
    if (!names_option(arg, o.name)) continue;
    // Answering false makes the caller report an unknown option, so a command refuses --out or
    // --state unless it has asked for it.
    if (o.accepted && !(accepted.*o.accepted)) return false;
    a.*o.member = option_value(argc, argv, i, o.name, arg);
    // Catches both "--db=" and an empty next argument, which option_value lets through.
    if ((a.*o.member)->empty()) throw UsageError(std::string(o.name) + " needs a value");
    return true;
  }
  return false;
}

// With the error_code form, a path that cannot be examined counts as no file instead of throwing.
bool is_file(const std::string& native) {
  std::error_code ec;
  return fsys::is_regular_file(native, ec);
}

// "C:\MODEL\" becomes "C:\MODEL", but three characters are kept so that the root "C:\" does not
// turn into "C:".
std::string trim_trailing_separator(std::string text) {
  while (text.size() > 3 && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  return text;
}

}  // namespace

// Returns the native path to open, while the messages quote the text as the user typed it.
std::string existing_file(const std::string& text) {
  auto native = argument_native(text);
  std::error_code ec;
  if (!native || !fsys::exists(*native, ec)) throw CliError("no such file: " + text);
  if (!is_file(*native)) throw CliError("not a file: " + text);
  return *native;
}

Arguments parse_arguments(int argc, char** argv, const CommandOptions& accepted) {
  Arguments a;
  bool options_end = false;
  bool have_file = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!options_end && arg == "--") {
      options_end = true;
      continue;
    }
    // The length test lets a lone "-" through as the FILE.
    if (!options_end && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--help" || arg == "-h") throw HelpRequested{};
      if (arg == "--json" && accepted.json) {
        a.json = true;
      } else if (arg == "--case-insensitive") {
        a.case_insensitive = true;
      } else if (!parse_value_option(argc, argv, i, accepted, a)) {
        throw UsageError("unknown option " + arg);
      }
      continue;
    }
    if (have_file) throw UsageError("more than one FILE: " + arg);
    a.file = arg;
    have_file = true;
  }
  if (!have_file) throw UsageError("FILE is missing");
  if (accepted.out && !a.out) throw UsageError("--out OUT is missing");
  if (env_case_insensitive()) a.case_insensitive = true;
  return a;
}

// The cast matters: isalpha is undefined for a negative char, which a byte of UTF-8 text can be.
bool has_drive(const std::string& text) {
  return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

std::string absolute_path(const std::string& text) {
  // "C:\MODEL\BASE.OPT" stays as it is: the drive map resolves it.
  if (has_drive(text)) return text.size() > 3 ? trim_trailing_separator(text) : text;
  // Resolves ".." by text alone, without following links. It keeps a trailing slash, which the
  // loop then removes, except for "/" itself.
  std::string p = fsys::absolute(fsys::path(text)).lexically_normal().string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::optional<std::string> argument_native(const std::string& text) {
  std::string absolute = absolute_path(text);
  std::string as_text = path_text(absolute);
  // A path Windows-1252 cannot spell is taken as it is.
  if (cp1252_to_utf8(as_text) != absolute) return absolute;
  return native_path(as_text);
}

// Converts there and back: a character Windows-1252 lacks does not survive the trip, so the texts
// differ and the path is refused instead of being stored altered.
std::string scenario_path_text(const std::string& path, const std::string& given) {
  std::string text = path_text(path);
  if (cp1252_to_utf8(text) != path)
    throw CliError("the path of " + given + " has characters that Windows-1252 cannot hold");
  return text;
}

Session::Session(const Arguments& args, bool echo)
    : file_native_(existing_file(args.file)),
      host(echo),
      db(make_reports_db(),
         args.db ? std::optional<std::string>(existing_file(*args.db)) : std::nullopt) {
  // Arguments are the terminal's UTF-8; the scenario holds Windows-1252.
  const std::string file = absolute_path(args.file);
  // Called for its check alone: it throws before a path that cannot be stored reaches the state.
  scenario_path_text(file, args.file);
  // A drive path needs its own split, since std::filesystem on a POSIX system does not take the
  // backslash as a separator.
  if (has_drive(file)) {
    state.opt_dir = path_text(dir_part(file));
    state.opt_file = path_text(file_part(file));
  } else {
    fsys::path p(file);
    state.opt_dir = path_text(p.parent_path().string());
    state.opt_file = path_text(p.filename().string());
  }
  // Falls back to the option file's directory, so opt_dir must be set by now.
  state.model_dir = args.model_dir
                        ? scenario_path_text(absolute_path(*args.model_dir), *args.model_dir)
                        : state.opt_dir;
  if (args.data_dir)
    state.data_dir = scenario_path_text(absolute_path(*args.data_dir), *args.data_dir);
  state.case_insensitive_fs = args.case_insensitive;
}

void Session::read() {
  // A cancelled selection restores these: FILE stays the current file.
  state.saved_opt_dir = state.opt_dir;
  state.saved_opt_file = state.opt_file;
  read_option_file(services);
}

}  // namespace cv::cli
