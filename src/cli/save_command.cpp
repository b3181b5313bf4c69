// cv-opt save FILE --out OUT: reads FILE, replaces the values named by the
// --state object, and writes OUT with FILE as the template.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/errors.h"
#include "base/text.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/scenario_json.h"
#include "state/option_writer.h"

namespace cv::cli {

namespace fsys = std::filesystem;

namespace {

std::string read_all(std::istream& in) {
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text of --state: a file, or stdin for "-".
std::string state_text(const std::string& name) {
  if (name == "-") return read_all(std::cin);
  std::ifstream in(existing_file(name), std::ios::binary);
  if (!in) throw CliError("cannot read " + name + ": " + std::strerror(errno));
  std::string text = read_all(in);
  if (in.bad()) throw CliError("cannot read " + name + ": " + std::strerror(errno));
  return text;
}

// The parser's explanation without its "[json.exception...] " tag.
std::string parse_problem(const std::exception& e) {
  std::string what = e.what();
  auto end = what.find("] ");
  return end == std::string::npos ? what : what.substr(end + 2);
}

// The --state object, checked against a scratch scenario so that a bad key
// is reported before FILE is read.
Json load_state(const std::string& name) {
  Json patch;
  try {
    patch = Json::parse(state_text(name));
  } catch (const Json::parse_error& e) {
    throw CliError(name + ": not valid JSON: " + parse_problem(e));
  }
  try {
    Scenario scratch;
    apply_state_json(patch, scratch);
  } catch (const StateJsonError& e) {
    throw CliError(name + ": " + e.what());
  }
  return patch;
}

// The native path the writer would create for OUT.
std::string out_native(const std::string& out) {
  auto native = argument_native(out);
  if (!native) throw CliError("cannot write " + out + ": its drive is not mapped");
  std::error_code ec;
  if (fsys::is_directory(*native, ec))
    throw CliError("cannot write " + out + ": it is a directory");
  return *native;
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fsys::exists(a, ec) && fsys::exists(b, ec)) return fsys::equivalent(a, b, ec);
  return fsys::weakly_canonical(a, ec) == fsys::weakly_canonical(b, ec);
}

// Writes the scenario into a new file beside OUT and, once it is complete,
// puts it in OUT's place: a failed write leaves OUT as it was.
void write_out(Session& session, const std::string& out, const std::string& target) {
  Scenario& s = session.state;
  std::string dir = fsys::path(target).parent_path().string();
  std::string dir_text = scenario_path_text(dir, out);  // the writer takes path texts
  std::string temp;
  try {
    temp = temp_option_name(dir_text);
  } catch (const HostError& e) {
    throw CliError("cannot write " + out + ": " + e.text() + " (" + std::to_string(e.number()) +
                   ")");
  }
  std::string temp_path = (fsys::path(dir) / temp).string();
  s.out_opt_dir = dir_text;
  s.out_opt_file = temp;
  // A failure is reported below, in one line with its number.
  session.host.set_echo(false);
  WriteResult result = write_option_file(s, session.host);
  std::error_code ec;
  if (!result) {
    fsys::remove(temp_path, ec);
    throw CliError("cannot write " + out + ": " + result.error_text + " (" +
                   std::to_string(result.error_number) + ")");
  }
  fsys::rename(temp_path, target, ec);
  if (ec) {
    std::error_code ignored;
    fsys::remove(temp_path, ignored);
    throw CliError("cannot write " + out + ": " + ec.message());
  }
}

}  // namespace

int save_main(int argc, char** argv) {
  Arguments args = parse_arguments(argc, argv, CommandOptions{.out = true, .state = true});
  Json patch = args.state ? load_state(*args.state) : Json::object();
  Session session(args, true);
  std::string target = out_native(*args.out);
  if (same_file(target, session.file_native()))
    throw CliError("OUT must differ from FILE: " + *args.out + " names the same file as " +
                   args.file);
  // A file the program would not take (it would ask for another one) or
  // could not read to its end is no template: OUT is not written.
  ReadOutcome read = session.read();
  if (read.another_file_wanted())
    throw CliError("nothing written to " + *args.out + ": the program would ask for another " +
                   "option file than " + args.file);
  if (read.result != ReadResult::read)
    throw CliError("nothing written to " + *args.out + ": " + args.file + " could not be read");
  apply_state_json(patch, session.state);
  write_out(session, *args.out, target);
  return exit_ok;
}

}  // namespace cv::cli
