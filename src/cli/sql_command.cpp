// cv-opt sql --db PATH "QUERY" [--param VALUE]... [--max-steps N]
//
// Runs one query through the reports database engine (statements that would
// change the database are refused) and prints the column names, then one
// record per line, fields separated by tabs, in the engine's order. Records
// are printed as they are read, so a result of any size takes the memory of
// one record; a query that runs past N steps of the engine (a recursive
// query that never ends) is stopped with a message. The
// query is taken as UTF-8 and the values printed as UTF-8 (the engine works
// in Windows-1252). A tab or line end inside a value is printed as \t, \n
// or \r so that every record stays on one line. PATH may carry a drive
// letter, resolved through the drive map as the program resolves its paths.
#include <iostream>
#include <string>
#include <vector>

#include "base/text.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "platform/db/engine.h"
#include "platform/reports_db.h"

namespace cv::cli {
namespace {

// Steps of the engine a query may take: far more than a scan of the
// largest reports table needs, reached in seconds by a runaway query.
constexpr long long default_max_steps = 500000000;

struct SqlArgs {
  std::string db_path;
  std::string query;
  bool has_query = false;
  std::vector<std::string> params;
  long long max_steps = default_max_steps;
};

long long step_count(const std::string& text) {
  size_t used = 0;
  long long n = -1;
  try {
    n = std::stoll(text, &used);
  } catch (const std::exception&) {
  }
  if (used != text.size() || n < 0) throw UsageError("--max-steps needs a whole number, 0 or more");
  return n;
}

// Throws UsageError for arguments that cannot be used, HelpRequested for --help.
SqlArgs parse_args(int argc, char** argv) {
  SqlArgs args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") throw HelpRequested{};
    if (a == "--db" || a == "--param" || a == "--max-steps") {
      if (i + 1 >= argc) throw UsageError(a + " needs a value");
      const std::string value = argv[++i];
      if (a == "--max-steps")
        args.max_steps = step_count(value);
      else
        (a == "--db" ? args.db_path : args.params.emplace_back()) = value;
    } else if (!args.has_query && (a.empty() || a[0] != '-')) {
      args.query = a;
      args.has_query = true;
    } else {
      throw UsageError("unexpected argument '" + a + "'");
    }
  }
  if (args.db_path.empty()) throw UsageError("--db PATH is missing");
  if (!args.has_query) throw UsageError("a query is missing");
  return args;
}

std::string printable(const std::string& cp1252) {
  std::string out;
  for (char c : cv::cp1252_to_utf8(cp1252)) {
    if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// Prints the records as the engine hands them over.
class Printer : public RowSink {
 public:
  explicit Printer(std::ostream& out) : out_(out) {}
  void columns(const std::vector<std::string>& names) override {
    for (size_t i = 0; i < names.size(); ++i) out_ << (i ? "\t" : "") << printable(names[i]);
    out_ << '\n';
  }
  void row(const std::vector<std::optional<std::string>>& values) override {
    for (size_t i = 0; i < values.size(); ++i)
      out_ << (i ? "\t" : "") << printable(values[i].value_or(""));
    out_ << '\n';
  }

 private:
  std::ostream& out_;
};

void print_failure(const DbError& e, const std::string& after) {
  std::cerr << "cv-opt sql: " << cp1252_to_utf8(e.text()) << after << " (error " << e.number()
            << ")\n";
}

}  // namespace

int sql_main(int argc, char** argv) {
  const SqlArgs args = parse_args(argc, argv);
  // A tool to look, not to change.
  auto db = db::make_engine({.select_only = true, .max_steps = args.max_steps});
  try {
    // A drive letter goes through the drive map and names are matched without
    // regard to case, as for the other commands; a path that leads nowhere is
    // opened as written, so that the engine names the failure.
    db->open(argument_native(args.db_path).value_or(args.db_path));
  } catch (const DbError& e) {
    print_failure(e, args.db_path);  // open failures name the file after their text
    return exit_failure;
  }
  try {
    std::vector<std::string> params;
    for (const std::string& p : args.params) params.push_back(utf8_to_cp1252(p));
    Printer printer(std::cout);
    db->stream(utf8_to_cp1252(args.query), params, printer);
  } catch (const DbError& e) {
    print_failure(e, "");
    db->close();
    return exit_failure;
  }
  db->close();
  std::cout.flush();
  return std::cout ? exit_ok : exit_failure;
}

}  // namespace cv::cli
