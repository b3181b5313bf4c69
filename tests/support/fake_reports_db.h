// A ReportsDb for tests: answers each query text (with its bound values)
// from programmed rows, records every query, and can be told to fail.
// Queries are matched by their exact text, so a test also shows that the
// program sends the query it should.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/reports_db.h"

namespace cv::test {

struct FakeResult {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

struct FakeQuery {
  std::string sql;
  std::vector<std::string> params;
};

class FakeReportsDb : public ReportsDb {
 public:
  // Programs the result of sql with the given bound values.
  void on(const std::string& sql, std::vector<std::string> params, FakeResult result) {
    results[{sql, std::move(params)}] = std::move(result);
  }

  void open(const std::string& native_path) override;
  void close() override;
  bool is_open() const override { return open_; }
  std::unique_ptr<Recordset> query(const std::string& sql,
                                   const std::vector<std::string>& params = {}) override;

  std::map<std::pair<std::string, std::vector<std::string>>, FakeResult> results;
  std::vector<FakeQuery> queries;
  std::vector<std::string> opened_paths;
  int opens = 0, closes = 0;
  // When non-zero, open() fails with this number (text open_failure_text).
  int open_failure = 0;
  std::string open_failure_text = "Could not find file";
  // Called at every open, before it fails or succeeds.
  std::function<void()> on_open;
  // An unprogrammed query fails with this number (0: returns no rows).
  int unknown_query_failure = 0;

 private:
  bool open_ = false;
};

}  // namespace cv::test
