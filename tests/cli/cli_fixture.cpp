/*
 * Runs cv-opt as a child process and prepares the database it reads. make_reports_db creates the
 * tables through exec and fills them through insert; both turn an SQLite error into an exception,
 * so a broken setup ends the test early. run_cv_opt connects the child's standard streams to files
 * in a scratch directory of its own, waits for the child to end and then reads the results back.
 * The calls share no state.
 */
#include "cli/cli_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/child_process.h"

namespace cv::cli_test {

namespace fsys = std::filesystem;

// The error_code overload does not throw; a path that cannot be examined counts as absent.
bool exists(const std::string& path) {
  std::error_code ec;
  return fsys::exists(path, ec);
}

// Splits at CR LF only, so a lone LF stays inside its line. "a\r\nb" gives a and b, "a\r\n" gives
// just a, and an empty text gives no lines.
std::vector<std::string> crlf_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

namespace {

// Runs SQL that returns no rows. SQLite allocates the error text, so it is copied and then
// released with sqlite3_free before the throw.
void exec(sqlite3* db, const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string text = msg ? msg : "sqlite error";
    sqlite3_free(msg);
    throw std::runtime_error(text);
  }
}

// Reuses one prepared statement for all rows. Each row needs as many values as the statement has
// placeholders, in the same order.
void insert(sqlite3* db, const char* sql, const std::vector<std::vector<std::string>>& rows) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  for (const auto& row : rows) {
    // SQLite counts parameters from 1, hence i + 1. SQLITE_TRANSIENT makes it take its own copy of
    // the text.
    for (size_t i = 0; i < row.size(); ++i)
      sqlite3_bind_text(st, static_cast<int>(i + 1), row[i].c_str(), -1, SQLITE_TRANSIENT);
    // An INSERT finishes with SQLITE_DONE; anything else is an error, for example a second row
    // with the same primary key.
    if (sqlite3_step(st) != SQLITE_DONE) {
      sqlite3_finalize(st);
      throw std::runtime_error(sqlite3_errmsg(db));
    }
    // A statement must be reset before new values can be bound to it.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

}  // namespace

void make_reports_db(const std::string& path, const std::vector<CountyRow>& counties,
                     const std::vector<EquipmentRow>& equipment) {
  // SQLite creates the database file but not the folders above it.
  fsys::create_directories(fsys::path(path).parent_path());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create db");
  exec(db, "CREATE TABLE Counties (COUNTY TEXT, FIPS TEXT PRIMARY KEY)");
  exec(db,
       "CREATE TABLE \"Equipment Types\" (SCC TEXT PRIMARY KEY, EQUIP TEXT, "
       "CLASSIFICATION TEXT, \"Engine Type\" TEXT)");
  std::vector<std::vector<std::string>> rows;
  // The table has the name first and the code second, the reverse of CountyRow.
  for (const auto& c : counties) rows.push_back({c.county, c.fips});
  insert(db, "INSERT INTO Counties VALUES (?, ?)", rows);
  rows.clear();
  for (const auto& e : equipment) rows.push_back({e.scc, e.equip, e.classification, e.engine_type});
  insert(db, "INSERT INTO \"Equipment Types\" VALUES (?, ?, ?, ?)", rows);
  sqlite3_close(db);
}

RunResult run_cv_opt(const std::vector<std::string>& args, const std::string& dir,
                     const std::map<std::string, std::string>& env, const std::string& stdin_text) {
  ScratchDir io;
  std::string in_path = io.file("stdin"), out_path = io.file("stdout"),
              err_path = io.file("stderr");
  // Written even when empty, so a child that reads its input gets end of file and does not wait
  // for a terminal.
  write_file(in_path, stdin_text);

  std::vector<std::string> arg_texts{CV_OPT_EXE};
  arg_texts.insert(arg_texts.end(), args.begin(), args.end());
  std::vector<char*> argv = test::c_strings(arg_texts);

  std::map<std::string, std::string> changes = env;
  // try_emplace adds the entry only if the caller gave none. The empty value removes the variable,
  // so a setting in the developer's shell cannot change the results.
  changes.try_emplace("CV_CASE_INSENSITIVE", "");  // tests choose it themselves
  std::vector<std::string> env_texts = test::environment_with(changes);
  std::vector<char*> envp = test::c_strings(env_texts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Files instead of pipes: the child cannot block on a full pipe while the parent is only waiting
  // for it to end.
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // Actions are carried out in the order they were added, so the streams are opened before the
  // directory changes.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

  RunResult r;
  pid_t pid = 0;
  int rc = posix_spawn(&pid, CV_OPT_EXE, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start cv-opt");
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

}  // namespace cv::cli_test
