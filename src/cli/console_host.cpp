/*
 * Gives the option code a host on a terminal. Message and question texts are kept in messages_ as
 * raised, in Windows-1252, and converted to UTF-8 only on the way to stderr. Ending the process is
 * done by throwing, so objects on the stack are destroyed on the way out. The clock and directory
 * functions do not throw on failure but return an empty value or false, which callers have to
 * check.
 */
#include "cli/console_host.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "base/errors.h"
#include "base/text.h"

namespace cv::cli {

namespace {

void print_text(const std::string& text) {
  std::cerr << cp1252_to_utf8(text) << '\n' << std::flush;
}

// SOURCE_DATE_EPOCH as seconds, when set to a plain non-negative number.
std::optional<std::time_t> source_date_epoch() {
  // An unset or empty variable, a negative or overflowing number, or trailing text counts as no
  // fixed time: "86400" is taken, while "86400s" stops at the 's' and is refused.
  const char* v = std::getenv("SOURCE_DATE_EPOCH");
  if (!v || !*v) return std::nullopt;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an earlier error would
  // make a good number look bad.
  errno = 0;
  long long n = std::strtoll(v, &end, 10);
  if (errno || *end || n < 0) return std::nullopt;
  return static_cast<std::time_t>(n);
}

std::string format_tm(const std::tm& tm) {
  char buf[64];
  // The C locale's short date and time: "%x %X" is "12/24/26 09:30:00".
  if (std::strftime(buf, sizeof buf, "%x %X", &tm) == 0) return {};
  return buf;
}

}  // namespace

std::string short_date_time(std::time_t t) {
  std::tm tm{};
  if (!::localtime_r(&t, &tm)) return {};
  return format_tm(tm);
}

ConsoleHost::ConsoleHost(bool echo) : echo_(echo) {}

void ConsoleHost::record(std::string kind, const std::string& text) {
  messages_.push_back({std::move(kind), text});
  if (echo_) print_text(text);
}

void ConsoleHost::message(const std::string& text, MsgKind kind, const std::string&) {
  record(kind_name(kind), text);
}

bool ConsoleHost::ask_yes_no(const std::string& text, const std::string&) {
  record("question", text);
  return false;
}

void ConsoleHost::end_process(int code) {
  // With echo on, record has already printed each message as it came, so only a silent host still
  // has its last one to show.
  if (!echo_) {
    if (messages_.empty())
      std::cerr << "cv-opt: the option file reader ended the program\n";
    else
      print_text(messages_.back().text);
  }
  throw ProcessEnded{code};
}

std::optional<std::string> ConsoleHost::now_text() {
  // A fixed time is shown in UTC, so the output does not depend on the
  // time zone of the machine that made it.
  if (auto fixed = source_date_epoch()) {
    std::tm tm{};
    // Fails when the year does not fit into tm, which a very large SOURCE_DATE_EPOCH can cause.
    if (!::gmtime_r(&*fixed, &tm)) return std::nullopt;
    return format_tm(tm);
  }
  std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return std::nullopt;
  std::string text = short_date_time(now);
  if (text.empty()) return std::nullopt;
  return text;
}

std::string ConsoleHost::format_time(std::time_t t) {
  return short_date_time(t);
}

std::string ConsoleHost::current_dir() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

bool ConsoleHost::set_current_dir(const std::string& native_dir) {
  return ::chdir(native_dir.c_str()) == 0;
}

std::string ConsoleHost::program_dir() {
  std::error_code ec;
  // On Linux this link names the running executable, so the result depends neither on argv[0] nor
  // on the working directory.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return current_dir();
  return exe.parent_path().string();
}

long long ConsoleHost::start_program(const std::string&, const std::vector<std::string>&,
                                     const std::string&) {
  throw HostError(err::file_not_found, "cv-opt starts no programs");
}

bool ConsoleHost::start_editor(const std::string&) {
  throw HostError(err::file_not_found, "cv-opt starts no programs");
}

}  // namespace cv::cli
