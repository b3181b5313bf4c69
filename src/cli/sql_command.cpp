// cv-opt sql --db PATH "QUERY" [--param VALUE]...
//
// Runs one query through the reports database engine (statements that would
// change the database are refused) and prints the column names, then one
// record per line, fields separated by tabs, in the engine's order. The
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

struct SqlArgs {
  std::string db_path;
  std::string query;
  bool has_query = false;
  std::vector<std::string> params;
};

// Throws UsageError for arguments that cannot be used, HelpRequested for --help.
SqlArgs parse_args(int argc, char** argv) {
  SqlArgs args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") throw HelpRequested{};
    if (a == "--db" || a == "--param") {
      if (i + 1 >= argc) throw UsageError(a + " needs a value");
      (a == "--db" ? args.db_path : args.params.emplace_back()) = argv[++i];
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

void print_result(Recordset& rs, std::ostream& out) {
  const int n = rs.column_count();
  for (int i = 0; i < n; ++i) out << (i ? "\t" : "") << printable(rs.column_name(i));
  out << '\n';
  for (rs.move_first(); !rs.eof(); rs.move_next()) {
    for (int i = 0; i < n; ++i) out << (i ? "\t" : "") << printable(rs.value(i).value_or(""));
    out << '\n';
  }
}

void print_failure(const DbError& e, const std::string& after) {
  std::cerr << "cv-opt sql: " << cp1252_to_utf8(e.text()) << after << " (error " << e.number()
            << ")\n";
}

}  // namespace

int sql_main(int argc, char** argv) {
  const SqlArgs args = parse_args(argc, argv);
  auto db = db::make_engine({.select_only = true});  // a tool to look, not to change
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
    auto rs = db->query(utf8_to_cp1252(args.query), params);
    print_result(*rs, std::cout);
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
