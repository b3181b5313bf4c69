// Helpers of the reports database tests: a scratch directory and the
// failure a call ends with.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/reports_db.h"

namespace cv::test {

// A scratch directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "cv-db-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The DbError that f() throws, or nullopt (and a test failure) when it
// returns normally.
template <typename F>
std::optional<DbError> failure_of(F&& f) {
  try {
    f();
  } catch (const DbError& e) {
    return e;
  }
  ADD_FAILURE() << "no failure";
  return std::nullopt;
}

// The number of the failure f() throws; 0 when it returns normally.
template <typename F>
int failure_number(F&& f) {
  const auto e = failure_of(std::forward<F>(f));
  return e ? e->number() : 0;
}

}  // namespace cv::test
