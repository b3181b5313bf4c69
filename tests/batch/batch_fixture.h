// A model directory for batch tests: a stand-in core model whose behaviour
// follows the option file's name (…ok, …fail, …crash, …hang, …stubborn,
// …nothing), option files that name their own message and output files in
// outputs/, and the setup the batch is given.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "batch/engine.h"
#include "batch/runner.h"
#include "batch/runs.h"
#include "support/fake_reports_db.h"
#include "support/sample_option_lines.h"
#include "support/scratch_dir.h"

namespace cv::test {

// What the stand-in does, by the option file's name: "hang" sleeps (and
// leaves a helper of its own running), "stubborn" also ignores SIGTERM,
// "fail" exits 3, "crash" dies of SIGSEGV, "nothing" exits 0 writing
// nothing; anything else writes both files after CV_STANDIN_SECONDS (and
// notes in started.txt and ended.txt when it ran, for the width tests).
constexpr const char* standin_model = R"sh(name=$(basename "$1" .opt)
echo "model on $1 in $(pwd)"
echo "$name $(date +%s.%N)" >> started.txt
case $name in
  *stubborn*) trap '' TERM; while :; do sleep 0.05; done ;;
  *hang*) sleep 600 & echo $! > "$name.child"; wait ;;
  *fail*) echo "bad input" >&2; exit 3 ;;
  *crash*) kill -SEGV $$ ;;
  *nothing*) exit 0 ;;
esac
sleep "${CV_STANDIN_SECONDS:-0}"
echo "message of $name" > "outputs/$name.msg"
echo "output of $name" > "outputs/$name.out"
echo "$name $(date +%s.%N)" >> ended.txt
)sh";

class BatchTest : public ::testing::Test {
 protected:
  BatchTest() : model_dir(scratch.make_dir("model")) {
    scratch.make_dir("model/outputs");
    options_dir = scratch.make_dir("options");
    write_script(model_dir + "/core", standin_model);
    model.model_dir = model_dir;
    model.model_exe = "core";
  }

  // Writes NAME.opt in the options folder, naming outputs/NAME.msg and .out.
  std::string option_file(const std::string& name) {
    std::string path = options_dir + "/" + name + ".opt";
    write_file(path, batch_option_text("RUN " + name, "outputs\\" + name + ".msg",
                                       "outputs\\" + name + ".out"));
    return path;
  }

  std::vector<batch::Run> read_runs(const std::vector<std::string>& names) {
    std::vector<batch::Run> runs;
    for (const auto& n : names) runs.push_back(batch::read_run(option_file(n), model, db));
    return runs;
  }

  // Runs the batch to its end (at most limit) and returns the runs.
  std::vector<batch::Run> run_batch(std::vector<batch::Run> runs, const std::string& engine,
                                    batch::RunnerOptions options,
                                    std::chrono::seconds limit = std::chrono::seconds(60)) {
    EXPECT_TRUE(batch::batch_problems(runs).empty());
    batch::Runner runner(runs, batch::make_engine(engine), model);
    runner.start(options);
    auto until = std::chrono::steady_clock::now() + limit;
    while (!runner.finished() && std::chrono::steady_clock::now() < until)
      runner.poll(std::chrono::milliseconds(200));
    EXPECT_TRUE(runner.finished()) << "the batch did not end";
    return runs;
  }

  std::string outputs(const std::string& file) const { return model_dir + "/outputs/" + file; }

  ScratchDir scratch{"cvbatch"};
  std::string model_dir, options_dir;
  batch::ModelSetup model;
  FakeReportsDb db;
};

}  // namespace cv::test
