/*
 * Reads and writes the files of a batch: the list of option files, the results of its runs as CSV
 * or JSON, and the model setup taken from an ini file. Reading a list gives absolute paths, and
 * writing one stores absolute paths, so the two fit together. Both result formats draw their
 * fields from one table of columns. Whole texts are built in memory before a file is replaced, and
 * the read and write failures detected here are thrown as BatchFileError.
 */
#include "batch/batch_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/errors.h"
#include "base/text.h"
#include "platform/fs.h"
#include "platform/replace_file.h"
#include "state/config.h"

namespace cv::batch {
namespace {

namespace fsys = std::filesystem;
using Json = nlohmann::ordered_json;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BatchFileError("cannot read " + path + ": " + std::strerror(errno));
  std::ostringstream text;
  // Inserting nothing sets the fail bit of text, not of in, so an empty file comes back as an
  // empty text and not as an error.
  text << in.rdbuf();
  if (in.bad()) throw BatchFileError("cannot read " + path + ": " + std::strerror(errno));
  return text.str();
}

// Replaces the file at path by text through the program's one file-replacing
// service: a failed write leaves the old file as it was.
void replace_with(const std::string& path, const std::string& text) {
  // Zero means success; any other value is a failure number that error_text can put into words, so
  // 70 ends the message with "Permission denied (70)".
  if (int failure = replace_file_contents(fsys::absolute(path).string(), text))
    throw BatchFileError("cannot write " + path + ": " + error_text(failure) + " (" +
                         std::to_string(failure) + ")");
}

std::string utf8(const std::string& cp1252) {
  return cp1252_to_utf8(cp1252);
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside it: a"b becomes "a""b".
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string optional_time(const std::optional<Clock::time_point>& t) {
  return t ? local_time_text(*t) : std::string();
}

// No value gives an empty field, which keeps it apart from a real "0.0"; 12.34 gives "12.3".
std::string seconds_text(std::optional<double> s) {
  if (!s) return {};
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(1);
  out << *s;
  return out.str();
}

// A plain function pointer is enough, as the lambdas in the table capture nothing.
struct Column {
  const char* name;
  std::string (*value)(const Run&);
};

// The order here is the order of the CSV columns and of the first JSON keys, and a row added here
// appears in both. Texts held in Windows-1252 pass through utf8(), since the JSON library refuses
// to write a string that is not UTF-8.
const Column columns[] = {
    {"file", [](const Run& r) { return r.option_file; }},
    {"title1", [](const Run& r) { return utf8(r.title1); }},
    {"period", [](const Run& r) { return utf8(r.period); }},
    {"region", [](const Run& r) { return utf8(r.region); }},
    {"state", [](const Run& r) { return std::string(state_name(r.state)); }},
    {"start", [](const Run& r) { return optional_time(r.started); }},
    {"end", [](const Run& r) { return optional_time(r.ended); }},
    {"elapsed_s", [](const Run& r) { return seconds_text(r.elapsed(Clock::now())); }},
    {"exit", [](const Run& r) { return r.exit_text(); }},
    {"detail", [](const Run& r) { return utf8(r.detail.empty() ? r.problem : r.detail); }},
    {"message_file", [](const Run& r) { return r.message_file; }},
    {"message_size",
     [](const Run& r) { return r.message.size ? std::to_string(*r.message.size) : ""; }},
    {"message_time", [](const Run& r) { return optional_time(r.message.modified); }},
    {"output_file", [](const Run& r) { return r.output_file; }},
    {"output_size",
     [](const Run& r) { return r.output.size ? std::to_string(*r.output.size) : ""; }},
    {"output_time", [](const Run& r) { return optional_time(r.output.modified); }},
    {"log_file", [](const Run& r) { return r.log_file; }},
};

}  // namespace

std::string local_time_text(Clock::time_point t) {
  std::time_t tt = Clock::to_time_t(t);
  std::tm tm{};
  // localtime_r fills the caller's own tm, so calls on several threads share no buffer. A time it
  // cannot convert gives an empty text.
  if (!localtime_r(&tt, &tm)) return {};
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::vector<std::string> read_list(const std::string& list_file) {
  // Relative entries are taken from the list's own folder, not the current one: "../a.opt" in
  // /work/lists/x.txt becomes /work/a.opt. The path is made absolute first because a bare file
  // name has no parent path.
  const fsys::path dir = fsys::absolute(list_file).parent_path();
  std::istringstream lines(read_text(list_file));
  std::vector<std::string> files;
  std::string line;
  while (std::getline(lines, line)) {
    // getline splits at '\n' alone, so a list with Windows line ends would otherwise leave '\r' in
    // each path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The trimmed copy serves this test only; a path keeps its own blanks. A '#' marks a comment
    // only as the very first character.
    if (trim(line).empty() || line[0] == '#') continue;
    fsys::path p(line);
    files.push_back((p.is_absolute() ? p : dir / p).lexically_normal().string());
  }
  return files;
}

void write_list(const std::string& list_file, const std::vector<std::string>& option_files) {
  std::string text;
  for (const auto& f : option_files) {
    // read_list would take such a path for two entries. The throw comes before anything is
    // written, so an existing list stays as it was.
    if (f.find('\n') != std::string::npos)
      throw BatchFileError("a path with a line break cannot be listed: " + f);
    text += fsys::absolute(f).lexically_normal().string() + "\n";
  }
  replace_with(list_file, text);
}

std::string results_csv(const std::vector<Run>& runs) {
  std::string out;
  auto separate = [&](const auto& c) {
    // The first column is known by its address, so c must be a reference into the table; a copy
    // would put a comma before every field.
    if (&c != columns) out += ',';
  };
  for (const auto& c : columns) {
    separate(c);
    out += c.name;
  }
  // The header is written even when there are no runs.
  out += "\r\n";
  for (const Run& r : runs) {
    for (const auto& c : columns) {
      separate(c);
      out += csv_field(c.value(r));
    }
    out += "\r\n";
  }
  return out;
}

std::string results_json(const std::vector<Run>& runs) {
  Json all = Json::array();
  for (const Run& r : runs) {
    Json j = Json::object();
    // Every column is a string here, even sizes and times, and an absent value is an empty string.
    for (const auto& c : columns) j[c.name] = c.value(r);
    // Numbers as numbers where there is one.
    if (r.status.code) j["exit_code"] = *r.status.code;
    if (r.status.signal) j["signal"] = signal_name(*r.status.signal);
    j["timed_out"] = r.timed_out;
    Json messages = Json::array();
    // The library turns a braced list of pairs that each begin with a string into an object, so
    // every message becomes one with "kind" and "text".
    for (const auto& m : r.messages) messages.push_back({{"kind", m.kind}, {"text", utf8(m.text)}});
    j["messages"] = std::move(messages);
    all.push_back(std::move(j));
  }
  return all.dump(2) + "\n";
}

void write_results(const std::string& file, const std::vector<Run>& runs) {
  // The case of the extension does not matter, so "out.JSON" is JSON too. Any other extension, or
  // none, gives CSV.
  const bool json = iequals(fsys::path(file).extension().string(), ".json");
  replace_with(file, json ? results_json(runs) : results_csv(runs));
}

ModelSetup read_model_setup(const std::string& ini_file) {
  ConfigValues config;
  try {
    config = read_config(ini_file);
  } catch (const HostError& e) {
    // Rethrown as the error type used by the rest of these functions, with the ini file's name
    // added to the text.
    throw BatchFileError("cannot read " + ini_file + ": " + e.text());
  }
  ModelSetup m;
  m.model_dir = config.model_dir;
  m.model_exe = config.model_exe;
  m.data_dir = config.data_dir;
  // Both names are required. An empty data_dir is passed on for the caller to deal with.
  if (m.model_dir.empty() || m.model_exe.empty())
    throw BatchFileError(ini_file + " names no model directory and model executable");
  return m;
}

}  // namespace cv::batch
