// Batches on both engines against stand-in models that misbehave (fail,
// crash, hang, ignore SIGTERM, write nothing, cannot start), with Stop, the
// time limit, the width and "only out of date". The Slurm cases need a
// cluster (scripts/slurm-cluster): CVGUI_TEST_SLURM_CONF names its
// slurm.conf; without it they are skipped, unless CVGUI_REQUIRE_SLURM=1
// (scripts/test) makes that a failure.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "batch_fixture.h"
#include "platform/process.h"
#include "support/slurm_cluster.h"

namespace cv::test {
namespace {

using namespace std::chrono_literals;
using batch::RunState;
namespace fsys = std::filesystem;

// Each TEST_P here runs once per engine name, on a model directory made afresh by BatchTest.
class Engines : public BatchTest, public ::testing::WithParamInterface<std::string> {
 protected:
  // The check stands in SetUp because googletest leaves out the test body after a skip or a fatal
  // failure there.
  void SetUp() override {
    if (engine() == "slurm") CV_NEED_SLURM();
  }
  const std::string& engine() const { return GetParam(); }

  // The short grace keeps tests quick when a model, like the stubborn one, sits through SIGTERM.
  batch::RunnerOptions options(int width, double time_limit = 0) {
    batch::RunnerOptions o;
    o.engine.width = width;
    o.engine.time_limit = time_limit;
    o.engine.stop_grace = 0.5;
    return o;
  }

  // The reference points into the caller's vector, so it is good only until that vector is
  // assigned again. Titles are read in upper case: the run made from "ok" is found as "RUN OK". An
  // unknown title throws, which fails the test.
  static const batch::Run& by_title(const std::vector<batch::Run>& runs, const std::string& t) {
    for (const auto& r : runs)
      if (r.title1 == t) return r;
    throw std::runtime_error("no run " + t);
  }
};

TEST_P(Engines, EveryOutcomeOfAMisbehavingModelIsToldApart) {
  std::vector<batch::Run> runs = read_runs({"ok", "fail", "crash", "nothing"});
  // run_batch works on its own copy, so the outcomes are seen only by taking back what it returns.
  runs = run_batch(runs, engine(), options(4));

  const batch::Run& ok = by_title(runs, "RUN OK");
  EXPECT_EQ(ok.state, RunState::done);
  EXPECT_EQ(ok.exit_text(), "0");
  ASSERT_TRUE(ok.output.size);
  // The newline that echo adds counts too: 13 bytes.
  EXPECT_EQ(*ok.output.size, static_cast<long long>(std::string("output of ok\n").size()));
  EXPECT_TRUE(ok.message.modified);
  ASSERT_TRUE(ok.started && ok.ended);
  EXPECT_LE(*ok.started, *ok.ended);
  // Started as Model > Run starts it: in the model directory, the option
  // file's full path as its one argument; its output in the run's log.
  EXPECT_EQ(read_file(ok.log_file), "model on " + ok.option_file + " in " + model_dir + "\n");

  const batch::Run& fail = by_title(runs, "RUN FAIL");
  EXPECT_EQ(fail.state, RunState::failed);
  EXPECT_EQ(fail.exit_text(), "exit 3");
  // The model writes this text to stderr, so the log has to take both of its streams.
  EXPECT_NE(read_file(fail.log_file).find("bad input\n"), std::string::npos);
  EXPECT_FALSE(fail.output.size);

  const batch::Run& crash = by_title(runs, "RUN CRASH");
  EXPECT_EQ(crash.state, RunState::failed);
  EXPECT_EQ(crash.exit_text(), "SIGSEGV");

  // Exit code 0 is not enough to be done: with no output file the run has failed, and the detail
  // has to say why, since the exit text still reads 0.
  const batch::Run& nothing = by_title(runs, "RUN NOTHING");
  EXPECT_EQ(nothing.state, RunState::failed);
  EXPECT_EQ(nothing.exit_text(), "0");
  EXPECT_EQ(nothing.detail, "wrote no output file");
}

TEST_P(Engines, AModelThatHangsIsEndedAtTheTimeLimit) {
  // The ok run goes alongside to show that the limit ends only the runs that exceed it.
  std::vector<batch::Run> runs = read_runs({"hang", "stubborn", "ok"});
  auto t0 = std::chrono::steady_clock::now();
  // A cluster counts from the job's start, before it has launched the model:
  // on a busy machine the launch alone can take a second.
  runs = run_batch(runs, engine(), options(3, engine() == "local" ? 1.0 : 3.0));
  auto took = std::chrono::steady_clock::now() - t0;
  // Left alone, hang would sleep 600 seconds and stubborn would loop forever, so an end this early
  // can come only from the limit.
  EXPECT_LT(took, engine() == "local" ? 10s : 30s);
  for (const char* t : {"RUN HANG", "RUN STUBBORN"}) {
    const batch::Run& r = by_title(runs, t);
    EXPECT_EQ(r.state, RunState::failed) << t;
    EXPECT_TRUE(r.timed_out) << t;
    EXPECT_EQ(r.exit_text(), "time limit") << t;
    ASSERT_TRUE(r.elapsed(batch::Clock::now())) << t;
    EXPECT_GE(*r.elapsed(batch::Clock::now()), engine() == "local" ? 0.9 : 0.0) << t;
  }
  EXPECT_EQ(by_title(runs, "RUN OK").state, RunState::done);
}

TEST_P(Engines, StopEndsTheRunningAndTheQueuedRuns) {
  std::vector<batch::Run> runs = read_runs({"hang1", "hang2", "hang3", "hang4"});
  ASSERT_TRUE(batch::batch_problems(runs).empty());
  // The runner updates this very vector, which the checks below read, so runs must outlive it and
  // keep its size.
  batch::Runner runner(runs, batch::make_engine(engine()), model);
  runner.start(options(2));
  // Wait until two are running.
  auto until = std::chrono::steady_clock::now() + 30s;
  // The deadline keeps a batch that never gets two models going from blocking the test; the
  // assertion after the loop then reports it.
  while (runner.progress().running < 2 && std::chrono::steady_clock::now() < until)
    runner.poll(100ms);
  ASSERT_EQ(runner.progress().running, 2u);
  std::vector<long long> helpers;
  // Only the local engine's processes are sure to be on this machine, where /proc shows them.
  if (engine() == "local") {
    for (const char* n : {"hang1", "hang2"}) {
      auto p = model_dir + "/" + n + ".child";
      // The model writes its helper's process number some time after it counts as running, so this
      // waits up to 200 times 10 ms, two seconds, for each.
      for (int i = 0; i < 200 && read_file(p).empty(); ++i) std::this_thread::sleep_for(10ms);
      if (!read_file(p).empty()) helpers.push_back(std::stoll(read_file(p)));
    }
  }
  // Stopping is not complete on return: the runner has to be polled until it reports the end.
  runner.stop();
  until = std::chrono::steady_clock::now() + 30s;
  while (!runner.finished() && std::chrono::steady_clock::now() < until) runner.poll(100ms);
  ASSERT_TRUE(runner.finished());
  batch::Progress p = runner.progress();
  EXPECT_EQ(p.stopped, 4u);
  for (const auto& r : runs) EXPECT_EQ(r.state, RunState::stopped) << r.title1;
  // With a width of 2, the first run was under way and the fourth still queued. Both end as
  // stopped; only the detail and the missing start time tell them apart.
  EXPECT_EQ(runs[0].detail, "");
  EXPECT_EQ(runs[3].detail, "not started");
  EXPECT_FALSE(runs[3].started);
  // The models' own helpers went with them.
  for (long long h : helpers) {
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
      std::string stat = read_file("/proc/" + std::to_string(h) + "/stat");
      // A killed process stays in /proc until its parent collects it, with the state Z after the
      // name, as in "123 (sleep) Z". That counts as gone, as does a stat file that can no longer
      // be read.
      gone = stat.empty() || stat.find(") Z") != std::string::npos;
      if (!gone) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone) << "helper " << h << " still running";
  }
}

TEST_P(Engines, NoMoreThanTheWidthRunAtOnce) {
  ::setenv("CV_STANDIN_SECONDS", "0.3", 1);
  // Each model stays 0.3 seconds between its two notes, long enough for runs to overlap visibly.
  // The variable is unset after the batch so that later tests in this process are not slowed.
  std::vector<batch::Run> runs = read_runs({"w1", "w2", "w3", "w4", "w5", "w6"});
  runs = run_batch(runs, engine(), options(2));
  ::unsetenv("CV_STANDIN_SECONDS");
  for (const auto& r : runs) EXPECT_EQ(r.state, RunState::done) << r.title1 << " " << r.detail;
  // From the model's own notes: at no moment were more than two running.
  std::map<double, int> changes;
  std::istringstream started(read_file(model_dir + "/started.txt"));
  std::istringstream ended(read_file(model_dir + "/ended.txt"));
  std::string name;
  double t;
  while (started >> name >> t) changes[t] += 1;
  while (ended >> name >> t) changes[t] -= 1;
  int now = 0, most = 0;
  // A running sum in order of time. Starts at 0.00 and 0.01, an end at 0.31 and a start at 0.33
  // give 1, 2, 1, 2, so most is 2.
  for (const auto& [time, d] : changes) most = std::max(most, now += d);
  // Exactly two, not at most two: an engine that ran one model at a time would fail as well.
  EXPECT_EQ(most, 2);
}

TEST_P(Engines, OnlyOutOfDateRunsWhatIsNotDoneYet) {
  std::vector<batch::Run> runs = read_runs({"r1", "r2", "r3"});
  runs = run_batch(runs, engine(), options(3));
  for (const auto& r : runs) ASSERT_EQ(r.state, RunState::done);
  // r2's option file is edited; r3's output is lost.
  std::this_thread::sleep_for(20ms);
  // The same text is written back, so only the file's modification time changes; the pause before
  // it makes that time later than the output's.
  write_file(runs[1].option_file, read_file(runs[1].option_file));
  fsys::remove(runs[2].output_file);
  // The models append to this file, so it is removed to hold only the second batch's starts.
  fsys::remove(model_dir + "/started.txt");

  batch::RunnerOptions o = options(3);
  o.only_out_of_date = true;
  runs = run_batch(runs, engine(), o);
  EXPECT_EQ(runs[0].state, RunState::skipped);
  EXPECT_TRUE(runs[0].output.size) << "a skipped run still shows its files";
  EXPECT_EQ(runs[1].state, RunState::done);
  EXPECT_EQ(runs[2].state, RunState::done);
  std::string started = read_file(model_dir + "/started.txt");
  // Each note is a name, a space and a time, so "r1 " would be there had the model been started
  // for r1 again.
  EXPECT_EQ(started.find("r1 "), std::string::npos) << started;
}

// The engine's name ends the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Both, Engines, ::testing::Values("local", "slurm"),
                         [](const auto& info) { return info.param; });

// --------------------------------------------------------------- Slurm only

using SlurmEngine = BatchTest;

TEST_F(SlurmEngine, ABatchLargerThanTheClustersArraysRunsAsAChainOfArrays) {
  CV_NEED_SLURM();
  std::vector<batch::Run> runs = read_runs({"c1", "c2", "fail3", "c4", "c5"});
  batch::RunnerOptions o;
  o.engine.width = 2;
  // The arrays hold c1 and c2, then fail3 and c4, then c5. The failure in the second must keep
  // neither c4 nor the third array from running.
  o.engine.max_array = 2;  // three arrays: 2 + 2 + 1 runs
  runs = run_batch(runs, "slurm", o);
  std::vector<RunState> states;
  for (const auto& r : runs) states.push_back(r.state);
  EXPECT_EQ(states, (std::vector<RunState>{RunState::done, RunState::done, RunState::failed,
                                           RunState::done, RunState::done}));
  EXPECT_EQ(runs[2].exit_text(), "exit 3");
  // The fifth run is the first of the third array, so its log shows that a place within an array
  // is matched to the right run of the batch.
  EXPECT_EQ(read_file(runs[4].log_file),
            "model on " + runs[4].option_file + " in " + model_dir + "\n");
}

// --------------------------------------------------------------- local only

using LocalEngine = BatchTest;

TEST_F(LocalEngine, AModelThatCannotStartFailsWithTheReasonInItsLog) {
  // Without any execute bit the system refuses to start the file, even for root.
  fsys::permissions(model_dir + "/core", fsys::perms::owner_read | fsys::perms::owner_write);
  std::vector<batch::Run> runs = read_runs({"a"});
  batch::RunnerOptions o;
  runs = run_batch(runs, "local", o);
  EXPECT_EQ(runs[0].state, RunState::failed);
  EXPECT_EQ(runs[0].detail, "could not start " + model_dir + "/core: Permission denied");
  // The model never ran to write anything, so the reason in the log comes from the engine.
  EXPECT_EQ(read_file(runs[0].log_file), runs[0].detail + "\n");
  EXPECT_FALSE(runs[0].started);
}

TEST_F(LocalEngine, EndingTheEngineEndsItsModels) {
  std::vector<batch::Run> runs = read_runs({"hang"});
  long long helper = 0;
  {
    // The runner goes out of scope at the end of this block with its model still running and no
    // call of stop(), so its destruction alone has to end the model and the helper.
    batch::Runner runner(runs, batch::make_engine("local"), model);
    batch::RunnerOptions o;
    o.engine.stop_grace = 0.2;
    runner.start(o);
    runner.poll(0ms);
    for (int i = 0; i < 300 && helper == 0; ++i) {
      std::this_thread::sleep_for(10ms);
      std::string text = read_file(model_dir + "/hang.child");
      // The file exists, empty, before echo has filled it. Waiting for the newline makes sure the
      // whole process number is read, not its first digits.
      if (!text.empty() && text.back() == '\n') helper = std::stoll(text);
    }
  }
  // With 0 the loop below would look for /proc/0, which does not exist, and pass without having
  // checked a process.
  ASSERT_NE(helper, 0);
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    std::string stat = read_file("/proc/" + std::to_string(helper) + "/stat");
    gone = stat.empty() || stat.find(") Z") != std::string::npos;
    if (!gone) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(gone);
}

TEST(DefaultWidth, IsTheProcessorsAtMostTheRunsAtLeastOne) {
  EXPECT_EQ(batch::default_width(0), 1);
  EXPECT_EQ(batch::default_width(1), 1);
  // So many runs leave the processor count to decide. hardware_concurrency may return 0 when it
  // cannot tell, hence the floor of 1.
  EXPECT_EQ(batch::default_width(100000),
            static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

TEST(Engine, AnUnknownNameIsRefusedWithTheKnownOnes) {
  try {
    batch::make_engine("pbs");
    FAIL();
  } catch (const batch::EngineError& e) {
    // The whole message is compared, so adding an engine to the known names changes this text too.
    EXPECT_STREQ(e.what(), "no engine named pbs (there are local, slurm)");
  }
}

}  // namespace
}  // namespace cv::test
