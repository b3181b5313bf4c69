// Helpers of the reports database tests: the failure a call ends with, and
// the scratch directories of the option file tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "platform/reports_db.h"
#include "state/test_files.h"

namespace cv::test {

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
