// Reading back what scontrol says of a job array.
#include "batch/slurm_records.h"

#include <gtest/gtest.h>

namespace cv::batch {
namespace {

// A task list as Slurm writes it and the ids it stands for. An empty ids means that the text
// yields no task.
struct Ids {
  const char* text;
  std::vector<size_t> ids;
};

class TaskIds : public ::testing::TestWithParam<Ids> {};

// The cases have no name generator and are only numbered, so the text is printed to tell which one
// failed.
TEST_P(TaskIds, Parse) {
  EXPECT_EQ(parse_task_ids(GetParam().text), GetParam().ids) << GetParam().text;
}

// The part after % limits how many tasks run at once and does not change the ids, while :3 is a
// step, so 0-6:3 gives 0, 3 and 6. Bad input gives an empty list, not a partial one or an
// exception. That covers a reversed range, a step of 0, which would never advance, and a range too
// large to expand.
INSTANTIATE_TEST_SUITE_P(Cases, TaskIds,
                         ::testing::Values(Ids{"5", {5}}, Ids{"2-4", {2, 3, 4}},
                                           Ids{"6-8%2", {6, 7, 8}}, Ids{"1,3,5-6", {1, 3, 5, 6}},
                                           Ids{"0-6:3", {0, 3, 6}}, Ids{"", {}}, Ids{"4-2", {}},
                                           Ids{"x", {}}, Ids{"1-", {}}, Ids{"0-9:0", {}},
                                           Ids{"0-99999999999", {}}, Ids{"N/A", {}}));

// Two finished tasks, a cancelled one that never got a node and the
// waiting rest, as scontrol show job -o prints them (cut to the fields
// that matter, paths with blanks last as scontrol puts them).
const char* const sample =
    "JobId=31 ArrayJobId=30 ArrayTaskId=1 JobName=cv-batch JobState=FAILED Reason=NonZeroExitCode "
    "ExitCode=3:0 StartTime=2026-12-26T10:19:28 EndTime=2026-12-26T10:19:29 BatchHost=vm "
    "Command=/my model/task.sh WorkDir=/my model\n"
    "JobId=30 ArrayJobId=30 ArrayTaskId=0 JobName=cv-batch JobState=COMPLETED Reason=None "
    "ExitCode=0:11 StartTime=2026-12-26T10:19:28 EndTime=Unknown BatchHost=vm\n"
    "JobId=32 ArrayJobId=30 ArrayTaskId=2-4%2 JobName=cv-batch JobState=PENDING "
    "Reason=JobArrayTaskLimit ExitCode=0:0 StartTime=Unknown EndTime=Unknown\n"
    "\n"
    "slurm_load_jobs error: something\n";

// Five lines give three records: the blank line and the error message are skipped. Records keep
// the order of the lines, so r[0] is task 1 and r[1] is task 0.
TEST(JobRecords, EachLineGivesItsTasksStateExitAndTimes) {
  std::vector<TaskRecord> r = parse_job_records(sample);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].tasks, std::vector<size_t>{1});
  EXPECT_EQ(r[0].state, "FAILED");
  // ExitCode is code:signal. 3:0 gives code 3 and no signal; 0:11 in the next record gives signal
  // 11 and no code.
  EXPECT_EQ(r[0].exit.code, 3);
  EXPECT_FALSE(r[0].exit.signal);
  ASSERT_TRUE(r[0].start && r[0].end);
  // From 10:19:28 to 10:19:29 is 1 second. Comparing the difference keeps the test independent of
  // the time zone.
  EXPECT_EQ(*r[0].end - *r[0].start, 1);
  EXPECT_TRUE(r[0].ran);

  EXPECT_EQ(r[1].exit.signal, 11);
  EXPECT_FALSE(r[1].exit.code);
  // Unknown becomes an unset time, even for a task that is already COMPLETED.
  EXPECT_FALSE(r[1].end);

  // Tasks still waiting share one line, so a single record can stand for several of them.
  EXPECT_EQ(r[2].tasks, (std::vector<size_t>{2, 3, 4}));
  EXPECT_EQ(classify(r[2].state), SlurmState::pending);
  EXPECT_FALSE(r[2].start);
  EXPECT_FALSE(r[2].ran);
}

// COMPLETING still counts as running, because Slurm has not finished with the job yet. Time limit
// and cancellation keep states of their own, while OUT_OF_MEMORY and NODE_FAIL are folded into
// other_failure.
TEST(JobRecords, StatesFallIntoWhatTheBatchShows) {
  EXPECT_EQ(classify("PENDING"), SlurmState::pending);
  EXPECT_EQ(classify("RUNNING"), SlurmState::running);
  EXPECT_EQ(classify("COMPLETING"), SlurmState::running);
  EXPECT_EQ(classify("COMPLETED"), SlurmState::completed);
  EXPECT_EQ(classify("CANCELLED"), SlurmState::cancelled);
  EXPECT_EQ(classify("TIMEOUT"), SlurmState::timeout);
  EXPECT_EQ(classify("FAILED"), SlurmState::failed);
  EXPECT_EQ(classify("OUT_OF_MEMORY"), SlurmState::other_failure);
  EXPECT_EQ(classify("NODE_FAIL"), SlurmState::other_failure);
}

}  // namespace
}  // namespace cv::batch
