// The real engine behind open_reports_db: a missing or damaged reports
// database shows the failure's text, the path and its number, and ends the
// process at once; a good one is opened and closed around a lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/db_test_support.h"
#include "platform/reports_db.h"
#include "state/lookup_queries.h"
#include "state/reports_connection.h"
#include "state/scenario.h"
#include "support/recording_host.h"

namespace cv {
namespace {

namespace fs = std::filesystem;

class ModelDir : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(fs::path(dir_.path()) / "reports");
    s_.model_dir = dir_.path();
  }
  std::string db_file() const { return dir_.file("reports/reports.mdb"); }

  // Opens through open_reports_db; returns the one message it showed.
  std::string failing_open() {
    EXPECT_ANY_THROW(open_reports_db(s_, host_, *db_));
    EXPECT_TRUE(host_.ended_with.has_value());
    EXPECT_FALSE(db_->is_open());
    const auto texts = host_.message_texts();
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_EQ(host_.messages.at(0).title, "US ZTA CALVANE MODEL");
    return texts.empty() ? "" : texts[0];
  }

  test::TempDir dir_;
  Scenario s_;
  test::RecordingHost host_;
  std::unique_ptr<ReportsDb> db_ = make_reports_db();
};

TEST_F(ModelDir, AMissingDatabaseShowsTextPathAndNumberAndEnds) {
  EXPECT_EQ(failing_open(), "Could not find file " + reports_db_path(s_) + "3024");
}

TEST_F(ModelDir, ADamagedDatabaseShowsTextPathAndNumberAndEnds) {
  std::ofstream(db_file(), std::ios::binary) << "this is no database";
  EXPECT_EQ(failing_open(), "Unrecognized database format: " + reports_db_path(s_) + "3343");
}

TEST_F(ModelDir, AGoodDatabaseOpensForTheLookupAndCloses) {
#ifdef DEMO_REPORTS_DB
  fs::copy_file(DEMO_REPORTS_DB, db_file());
  open_reports_db(s_, host_, *db_);
  ASSERT_TRUE(db_->is_open());
  EXPECT_EQ(db_->query(county_lookup_sql, {"06037"})->field("COUNTY"), "Los Angeles County");
  close_reports_db(s_, host_, *db_);
  EXPECT_FALSE(db_->is_open());
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_FALSE(host_.ended_with.has_value());
#else
  GTEST_SKIP() << "the demo reports database is not built";
#endif
}

}  // namespace
}  // namespace cv
