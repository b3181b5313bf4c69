// cv-opt save FILE --out OUT: reads FILE, replaces the values named by the
// --state object, and writes OUT with FILE as the template.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/scenario_json.h"
#include "platform/fs.h"
#include "platform/replace_file.h"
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

// Where the parser is in the state object, as its key ("regions[0].code"),
// so that a value it cannot take (a number beyond what a number holds) is
// reported with its key.
class KeyTracker {
 public:
  bool on(int, Json::parse_event_t event, const Json& parsed) {
    using E = Json::parse_event_t;
    switch (event) {
      case E::object_start: frames_.push_back({false, 0, {}}); break;
      case E::array_start: frames_.push_back({true, 0, {}}); break;
      case E::object_end:
      case E::array_end:
        if (!frames_.empty()) frames_.pop_back();
        element_done();
        break;
      case E::key:
        if (!frames_.empty() && parsed.is_string()) frames_.back().key = parsed.get<std::string>();
        break;
      case E::value: element_done(); break;
    }
    return true;
  }
  std::string key() const {
    std::string k;
    for (const Frame& f : frames_) {
      if (f.array) {
        k += '[';
        k += std::to_string(f.index);
        k += ']';
      } else if (!f.key.empty()) {
        if (!k.empty()) k += '.';
        k += f.key;
      }
    }
    return k.empty() ? "(top level)" : k;
  }

 private:
  struct Frame {
    bool array;
    size_t index;
    std::string key;
  };
  void element_done() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
  }
  std::vector<Frame> frames_;
};

// The --state object, checked against a scratch scenario so that a bad key
// is reported before FILE is read.
Json load_state(const std::string& name) {
  Json patch;
  KeyTracker where;
  try {
    patch =
        Json::parse(state_text(name), [&where](int depth, Json::parse_event_t event, Json& parsed) {
          return where.on(depth, event, parsed);
        });
  } catch (const Json::parse_error& e) {
    throw CliError(name + ": not valid JSON: " + parse_problem(e));
  } catch (const Json::out_of_range& e) {
    throw CliError(name + ": key \"" + where.key() + "\": " + parse_problem(e));
  }
  try {
    Scenario scratch;
    apply_state_json(patch, scratch);
  } catch (const StateJsonError& e) {
    throw CliError(name + ": " + e.what());
  }
  return patch;
}

// The native path of OUT: an ordinary file (or a symbolic link to one, which
// is followed), or a name that does not exist yet.
std::string out_native(const std::string& out) {
  auto native = argument_native(out);
  if (!native) throw CliError("cannot write " + out + ": its drive is not mapped");
  std::error_code ec;
  const auto status = fsys::status(*native, ec);
  if (fsys::is_directory(status)) throw CliError("cannot write " + out + ": it is a directory");
  if (fsys::exists(status) && !fsys::is_regular_file(status))
    throw CliError("cannot write " + out + ": it is not a regular file");
  // OUT's folder is one the program can name, in Windows-1252, as FILE's is.
  scenario_path_text(fsys::path(*native).parent_path().string(), out);
  return *native;
}

std::string write_failure(const std::string& out, const std::string& text, int number) {
  return "cannot write " + out + ": " + text + " (" + std::to_string(number) + ")";
}

}  // namespace

void write_out(Session& session, const std::string& out, const std::string& target) {
  // A failure is reported below, in one line with its number.
  session.host.set_echo(false);
  try {
    FileReplacement replacement(target);
    WriteResult result = write_option_file(session.state, session.host, replacement);
    if (!result) throw CliError(write_failure(out, result.error_text, result.error_number));
  } catch (const HostError& e) {
    throw CliError(write_failure(out, e.text(), e.number()));
  }
}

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
