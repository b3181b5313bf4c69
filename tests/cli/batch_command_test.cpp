// cv-opt batch from the command line: one line per finished run when the
// output is no terminal, a progress bar on one, the exit status, the report,
// conflicts refused before anything starts, lists, --home, the time limit
// and the Slurm engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "batch/batch_fixture.h"
#include "cli/cli_fixture.h"
#include "support/slurm_cluster.h"

namespace cv::cli_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fsys = std::filesystem;

// Gives each test its own scratch directory with a model, a reports database and a separate folder
// for option files. The runs of a test differ only in the name given to option_file, which is also
// how a test gets a model that fails, hangs or crashes.
class BatchCommand : public ::testing::Test {
 protected:
  BatchCommand() {
    model = dir.file("model");
    // The option files name their results under outputs, so the folder is there before a model
    // starts.
    fsys::create_directories(model + "/outputs");
    options = dir.file("options");
    fsys::create_directories(options);
    test::write_script(model + "/core", test::standin_model);
    make_reports_db(model + "/reports/reports.mdb", {{"06000", "The State of California"}}, {});
  }

  // Writes NAME.opt and returns its path, which the tests look for in the output. The name also
  // goes into the title and the run files, so differently named runs do not collide. Passing a
  // message path overrides that default and lets a test provoke a conflict.
  std::string option_file(const std::string& name, const std::string& message = "") {
    std::string path = options + "/" + name + ".opt";
    write_file(path, test::batch_option_text(
                         "RUN " + name, message.empty() ? "outputs\\" + name + ".msg" : message,
                         "outputs\\" + name + ".out"));
    return path;
  }

  // The arguments are taken by value because the subcommand is put in front of them; callers leave
  // "batch" out. The scratch directory is the working directory.
  RunResult batch(std::vector<std::string> args) {
    args.insert(args.begin(), "batch");
    return run_cv_opt(args, dir.path());
  }

  // A final line end does not add an empty entry, so the size is the number of printed lines.
  std::vector<std::string> out_lines(const RunResult& r) {
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  ScratchDir dir;
  std::string model, options;
};

// With two jobs the runs can finish in either order, so the printed lines are searched for and not
// compared by position. The report is checked by index, since it follows the order of the command
// line.
TEST_F(BatchCommand, ReportsEachFinishedRunAndExitsOneWhenOneFailed) {
  std::string ok = option_file("ok"), fail = option_file("fail");
  const std::string report = dir.file("report.json");
  RunResult r = batch({ok, fail, "--model", model + "/core", "--jobs", "2", "--report", report});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.out, HasSubstr("done\t0\t"));
  // The line of a good run ends right after the file, while that of a failed run goes on with the
  // path of its log.
  EXPECT_THAT(r.out, HasSubstr("\t" + ok + "\n"));
  EXPECT_THAT(r.out, HasSubstr("failed\texit 3\t"));
  EXPECT_THAT(r.out, HasSubstr("\t" + fail + "\t(log: " + options + "/fail.log)\n"));
  EXPECT_THAT(r.out, HasSubstr("1 done, 0 up to date, 1 failed, 0 stopped, in "));

  // With exceptions turned off, bad JSON gives a discarded value that is no array, so the
  // assertion fails and prints the raw report.
  nlohmann::json j = nlohmann::json::parse(read_file(report), nullptr, false);
  ASSERT_TRUE(j.is_array()) << read_file(report);
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0]["file"], ok);
  EXPECT_EQ(j[0]["state"], "done");
  // option_file was given "ok", yet the title comes back in capitals.
  EXPECT_EQ(j[0]["title1"], "RUN OK");
  // The size is reported as a string, unlike exit_code below, which is a number.
  EXPECT_EQ(j[0]["output_size"], "13");
  EXPECT_EQ(j[1]["state"], "failed");
  EXPECT_EQ(j[1]["exit_code"], 3);
}

TEST_F(BatchCommand, AllDoneExitsZeroAndOnlyOutOfDateSkipsWhatIsDone) {
  std::string a = option_file("a"), b = option_file("b");
  // The second batch has something to skip only if both runs succeeded here, so the test stops
  // otherwise.
  ASSERT_EQ(batch({a, b, "--model", model + "/core"}).status, 0);
  // The first batch started models too. Without removing its trace, the check at the end could not
  // tell which batch left the file.
  fsys::remove(model + "/started.txt");
  RunResult r = batch({a, b, "--model", model + "/core", "--only-out-of-date"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Two runs and the line with the totals.
  EXPECT_EQ(out_lines(r).size(), 3u) << r.out;
  EXPECT_THAT(r.out, HasSubstr("up to date\t-\t-\t" + a + "\t"));
  EXPECT_THAT(r.out, HasSubstr("0 done, 2 up to date, 0 failed"));
  EXPECT_FALSE(fsys::exists(model + "/started.txt")) << "a model was started";
}

// Row 3 repeats row 1, and b writes its message file over a's. One path claimed three times gives
// one message naming all three rows, not one for each pair.
TEST_F(BatchCommand, ConflictsAreListedAndNothingStarts) {
  std::string a = option_file("a"), b = option_file("b", "outputs\\a.msg");
  RunResult r = batch({a, b, a, "--model", model + "/core"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("cv-opt batch: the batch cannot start:\n"));
  EXPECT_THAT(r.err, HasSubstr(model + "/outputs/a.msg is the message file of row 1 (a.opt), the "
                                       "message file of row 2 (b.opt) and the message file of "
                                       "row 3 (a.opt)"));
  EXPECT_THAT(r.err, HasSubstr(a + " is the option file of row 1 (a.opt) and the option file of "
                                   "row 3 (a.opt)"));
  // Problems go to stderr alone, so a script reading stdout sees no result lines.
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fsys::exists(model + "/started.txt"));
}

TEST_F(BatchCommand, TakesTheListFileAndTheModelOfCvGuiIni) {
  // The returned paths are not needed, because the batch finds these files through the list.
  option_file("a");
  option_file("b");
  // Relative lines are taken from the list's folder.
  write_file(options + "/runs.list", "# two runs\r\na.opt\r\n\r\n" + options + "/b.opt\r\n");
  const std::string home = dir.file("home");
  fsys::create_directories(home);
  // Each line is a value, a tab and a description. The executable is given as plain "core" and
  // belongs to the model directory named above it, which is why no --model is passed.
  write_file(home + "/cv-gui.ini", model +
                                       "\t:model directory\r\ncore\t:model executable\r\n"
                                       "base.opt\t:input option file\r\n" +
                                       dir.path() +
                                       "\t:Data dir\r\n/bin/true\t:ACCESS executable\r\n");
  // Two runs done means that the comment and the blank line in the list were skipped, and that
  // base.opt from the ini file did not join the batch.
  RunResult r = batch({"--list", options + "/runs.list", "--home", home});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("2 done"));
  EXPECT_TRUE(fsys::exists(model + "/outputs/a.out"));
  EXPECT_TRUE(fsys::exists(model + "/outputs/b.out"));
}

// The limit may be a fraction of a second. The reason column then says "time limit" where another
// failure shows its exit code.
TEST_F(BatchCommand, TheTimeLimitEndsAModelThatHangs) {
  std::string hang = option_file("hang");
  RunResult r = batch({hang, "--model", model + "/core", "--timeout", "0.5"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, HasSubstr("failed\ttime limit\t"));
}

// script(1) runs cv-opt on a pseudo-terminal and records what it prints; through run_cv_opt stdout
// would be a plain file.
TEST_F(BatchCommand, OnATerminalShowsAProgressBarWithCountsAndTimeLeft) {
  if (!fsys::exists("/usr/bin/script")) GTEST_SKIP() << "no script(1) to give cv-opt a terminal";
  std::vector<std::string> files;
  for (const char* n : {"t1", "t2", "t3"}) files.push_back(option_file(n));
  std::string command = std::string("CV_STANDIN_SECONDS=0.4 '") + CV_OPT_EXE + "' batch";
  // Single quotes, because the whole command is placed between double quotes for script's -c.
  for (const auto& f : files) command += " '" + f + "'";
  // One job at a time makes the counts predictable: the first bar has one run going and none done.
  command += " --model '" + model + "/core' --jobs 1";
  const std::string typescript = dir.file("typescript");
  // -e makes script return cv-opt's own exit status; without it the check for 0 below would not
  // notice a failed batch.
  std::string shell = "script -qec \"" + command + "\" " + typescript + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(shell.c_str()), 0);
  std::string text = read_file(typescript);
  // The carriage return moves back to the start of the line, so each bar is drawn over the one
  // before.
  EXPECT_THAT(text, HasSubstr("\r[........................] 0/3  running 1  done 0"));
  // Only the word is checked, as the estimated time depends on the machine.
  EXPECT_THAT(text, HasSubstr(" left"));
  EXPECT_THAT(text, HasSubstr("] 3/3  running 0  done 3"));
  EXPECT_THAT(text, Not(HasSubstr("done\t0\t"))) << "no line per run on a terminal";
}

// A refused command line: args come without "batch", and says is a part of the expected stderr.
struct WrongLine {
  const char* name;
  std::vector<std::string> args;
  const char* says;
};

class BatchCommandLine : public BatchCommand, public ::testing::WithParamInterface<WrongLine> {};

TEST_P(BatchCommandLine, IsRefusedWithTheReason) {
  std::vector<std::string> args = GetParam().args;
  // The table is built before any fixture exists, so it cannot hold the model's path. Only an
  // argument that is exactly @MODEL@ is replaced.
  for (auto& a : args)
    if (a == "@MODEL@") a = model + "/core";
  RunResult r = batch(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr(GetParam().says));
}

// x.opt is never created, so these messages must not depend on that file being readable. The
// values 0 for --jobs and -1 for --timeout lie just outside or below what is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchCommandLine,
    ::testing::Values(
        WrongLine{"NoFiles", {"--model", "@MODEL@"}, "no option files (FILE or --list)"},
        WrongLine{"HomeAndModel",
                  {"x.opt", "--home", "/tmp", "--model", "@MODEL@"},
                  "--home and --model exclude each other"},
        WrongLine{"UnknownEngine", {"x.opt", "--engine", "pbs"}, "no engine named pbs"},
        WrongLine{"NoJobs", {"x.opt", "--jobs", "0"}, "--jobs needs a whole number from 1"},
        WrongLine{"NegativeTimeout",
                  {"x.opt", "--timeout", "-1"},
                  "--timeout needs a number of seconds above 0"},
        WrongLine{"NoModel",
                  {"x.opt", "--model", "/nonexistent/core"},
                  "no such file: /nonexistent/core"},
        WrongLine{"NoList",
                  {"--list", "/nonexistent/runs.list", "--model", "@MODEL@"},
                  "cannot read /nonexistent/runs.list"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchCommand, RunsAsOneSlurmJobArray) {
  CV_NEED_SLURM();
  std::string ok = option_file("ok"), crash = option_file("crash");
  // The sbatch argument is joined with = because its value itself begins with dashes.
  RunResult r = batch({ok, crash, "--model", model + "/core", "--engine", "slurm",
                       "--sbatch-arg=--job-name=cv-cli-test"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.out, HasSubstr("done\t0\t"));
  // A model ended by a signal is reported by the signal's name, where a plain failure shows "exit"
  // and a number.
  EXPECT_THAT(r.out, HasSubstr("failed\tSIGSEGV\t"));
  EXPECT_TRUE(fsys::exists(model + "/outputs/ok.out"));
}

}  // namespace
}  // namespace cv::cli_test
