/*
 * Plays a reports database from results held in memory. A query is looked up by its text and bound
 * values together, and its rows are handed out through a recordset with a cursor. Opening, closing
 * and querying are recorded even when they fail, so a test can check the attempts.
 */
#include "support/fake_reports_db.h"

#include "base/text.h"

namespace cv::test {
namespace {

class FakeRecordset : public Recordset {
 public:
  explicit FakeRecordset(FakeResult r) : r_(std::move(r)) {}
  bool eof() const override { return pos_ >= r_.rows.size(); }
  void move_first() override { pos_ = 0; }
  // With no rows the position stays 0, which eof() reports as the end; size() - 1 would wrap
  // round.
  void move_last() override { pos_ = r_.rows.empty() ? 0 : r_.rows.size() - 1; }
  void move_next() override {
    if (pos_ < r_.rows.size()) ++pos_;
  }
  long record_count() const override { return static_cast<long>(r_.rows.size()); }
  std::string field(const std::string& name) const override {
    if (eof()) throw DbError(3021, "No current record.");
    // Column names match without regard to case, and the first match wins.
    for (size_t i = 0; i < r_.columns.size(); ++i)
      if (iequals(r_.columns[i], name)) return r_.rows[pos_].at(i);
    throw DbError(3265, "Item not found in this collection.");
  }
  int column_count() const override { return static_cast<int>(r_.columns.size()); }
  std::string column_name(int i) const override { return r_.columns.at(static_cast<size_t>(i)); }
  std::optional<std::string> value(int i) const override {
    return r_.rows.at(pos_).at(static_cast<size_t>(i));
  }

 private:
  FakeResult r_;
  size_t pos_ = 0;
};

}  // namespace

void FakeReportsDb::open(const std::string& native_path) {
  // Runs before the counter rises, so the hook still sees the number of earlier opens.
  if (on_open) on_open();
  ++opens;
  opened_paths.push_back(native_path);
  if (open_failure) throw DbError(open_failure, open_failure_text);
  open_ = true;
}

void FakeReportsDb::close() {
  ++closes;
  open_ = false;
}

std::unique_ptr<Recordset> FakeReportsDb::query(const std::string& sql,
                                                const std::vector<std::string>& params) {
  // Recorded before the check for an open database, so a query sent too early is listed too.
  queries.push_back({sql, params});
  if (!open_) throw DbError(3420, "Object invalid or no longer set.");
  auto it = results.find({sql, params});
  if (it == results.end()) {
    if (unknown_query_failure) throw DbError(unknown_query_failure, "Syntax error in query.");
    return std::make_unique<FakeRecordset>(FakeResult{});
  }
  // The recordset gets its own copy, so repeating a query starts again at the first row.
  return std::make_unique<FakeRecordset>(it->second);
}

}  // namespace cv::test
