// Child processes as the batch starts them: argument lists without a shell,
// the working directory, output into a file, exit codes and signals, and a
// process group that Stop ends as a whole.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "support/scratch_dir.h"

namespace cv::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Waits for p to end and returns its status. Past the limit it records a test failure, kills p and
// still waits for the end, so a caller gets a real status and no process stays behind.
ExitStatus wait_end(ChildProcess& p, std::chrono::milliseconds limit = 10s) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    // Polling comes before waiting, so a process that has already ended is reported at once. The
    // wait below is cut into 100 ms slices so that the limit is checked again.
    if (auto s = p.poll()) return *s;
    wait_for_any({&p}, 100ms);
  }
  ADD_FAILURE() << "the process did not end";
  p.kill();
  while (!p.poll()) std::this_thread::sleep_for(10ms);
  // The loop above has already had the status once, so poll() must go on giving it after the first
  // answer.
  return *p.poll();
}

// Running, and not a zombie waiting for its new parent to collect it.
bool alive(long long pid) {
  // Signal 0 delivers nothing; it only checks that the pid exists and may be signalled.
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The program name stands in parentheses and may itself hold blanks or a ')', so the search
  // starts from the end. In "42 (sleep) Z 1" the last ')' is at 9 and the state letter at 11.
  size_t paren = stat.rfind(')');
  // Text without a readable state counts as running. A process that vanished between the two
  // checks is therefore reported alive once, and callers have to ask again.
  return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'Z';
}

// Googletest builds a new fixture for each test, so scripts and logs of one test cannot be seen by
// another.
class Process : public ::testing::Test {
 protected:
  ScratchDir dir{"cvprocess"};
};

TEST_F(Process, RunsTheProgramWithItsArgumentsInItsDirectoryWithoutAShell) {
  std::string work = dir.make_dir("model dir");
  // printf repeats its format for each argument, so the '|' marks show where one argument ends and
  // the next begins.
  write_script(dir.file("prog"), "printf '%s|' \"$@\"; pwd; echo to-stderr >&2; exit 7\n");
  ProcessSpec spec;
  spec.program = dir.file("prog");
  // A shell would split, expand or run these; they must arrive as four unchanged arguments.
  spec.args = {"a b", "$HOME", "*", "; rm -rf /"};
  spec.working_dir = work;
  spec.output_file = dir.file("run.log");
  ChildProcess p(spec);
  ExitStatus s = wait_end(p);
  EXPECT_EQ(s.code, 7);
  EXPECT_FALSE(s.signal);
  EXPECT_FALSE(s.success());
  // Both output streams go into the one file, in the order written.
  EXPECT_EQ(read_file(dir.file("run.log")), "a b|$HOME|*|; rm -rf /|" + work + "\nto-stderr\n");
}

// The script sends the signal to its own shell. An end by signal fills signal and leaves code
// empty, the reverse of an ordinary exit.
TEST_F(Process, ReportsTheSignalThatEndedIt) {
  write_script(dir.file("crash"), "kill -SEGV $$\n");
  ChildProcess p({dir.file("crash"), {}, "", "", false, false});
  ExitStatus s = wait_end(p);
  EXPECT_FALSE(s.code);
  EXPECT_EQ(s.signal, SIGSEGV);
  EXPECT_EQ(signal_name(SIGSEGV), "SIGSEGV");
  EXPECT_EQ(signal_text(SIGSEGV), "Segmentation fault");
}

// spec is a function because the cases are built before any test has a scratch folder; the test
// calls it with its own.
struct StartFailure {
  const char* name;
  std::function<ProcessSpec(ScratchDir&)> spec;
  std::errc reason;
};

// Takes the folder from Process and adds only the parameter interface. TestWithParam would bring
// in a second ::testing::Test base.
class ProcessStartFailure : public Process, public ::testing::WithParamInterface<StartFailure> {};

// A failed start must be thrown by the constructor, not reported later as an exit status.
TEST_P(ProcessStartFailure, ThrowsTheReason) {
  ProcessSpec spec = GetParam().spec(dir);
  try {
    ChildProcess p(spec);
    FAIL() << "started";
  } catch (const std::system_error& e) {
    // Comparing two error codes also compares their categories, so the exception must carry a code
    // of the generic category; an equal number in the system category would not match.
    EXPECT_EQ(e.code(), std::make_error_code(GetParam().reason)) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessStartFailure,
    ::testing::Values(StartFailure{"NoSuchProgram",
                                   [](ScratchDir& d) {
                                     return ProcessSpec{d.file("none"), {}, "", "", false, false};
                                   },
                                   std::errc::no_such_file_or_directory},
                      StartFailure{"NotExecutable",
                                   [](ScratchDir& d) {
                                     write_file(d.file("plain"), "exit 0\n");
                                     return ProcessSpec{d.file("plain"), {}, "", "", false, false};
                                   },
                                   std::errc::permission_denied},
                      // A script without "#!" is not handed to a shell.
                      StartFailure{"NoInterpreterLine",
                                   [](ScratchDir& d) {
                                     // The file may be executed, so the failure comes from its
                                     // content alone.
                                     write_file(d.file("bare"), "exit 0\n");
                                     std::filesystem::permissions(
                                         d.file("bare"), std::filesystem::perms::owner_all);
                                     return ProcessSpec{d.file("bare"), {}, "", "", false, false};
                                   },
                                   std::errc::executable_format_error},
                      StartFailure{"NoWorkingDirectory",
                                   [](ScratchDir& d) {
                                     write_script(d.file("ok"), "exit 0\n");
                                     // The program itself is fine, so the reason can only come
                                     // from the missing working directory.
                                     return ProcessSpec{d.file("ok"), {},    d.file("gone"),
                                                        "",           false, false};
                                   },
                                   std::errc::no_such_file_or_directory},
                      StartFailure{"LogCannotBeCreated",
                                   [](ScratchDir& d) {
                                     write_script(d.file("ok"), "exit 0\n");
                                     // The folder no/dir does not exist, so the log cannot be
                                     // opened although the program could run.
                                     return ProcessSpec{d.file("ok"), {},
                                                        "",           d.file("no/dir/run.log"),
                                                        false,        false};
                                   },
                                   std::errc::no_such_file_or_directory}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Process, TerminateEndsTheWholeGroupAlsoWhatTheProgramStarted) {
  // The model starts a helper of its own and waits for it.
  write_script(dir.file("model"), "sleep 600 &\necho $! > \"$1\"\nwait\n");
  ProcessSpec spec{dir.file("model"), {dir.file("child.pid")}, "", "", true, false};
  ChildProcess p(spec);
  long long child = 0;
  for (int i = 0; i < 500 && child == 0; ++i) {
    std::this_thread::sleep_for(10ms);
    std::string text = read_file(dir.file("child.pid"));
    // The file can be read while echo is still writing it. The final newline shows that the number
    // is complete, so a partial pid is never used.
    if (!text.empty() && text.back() == '\n') child = std::stoll(text);
  }
  ASSERT_NE(child, 0);
  p.terminate();
  ExitStatus s = wait_end(p);
  EXPECT_EQ(s.signal, SIGTERM);
  // The helper is not a child of this test, so wait_end cannot wait for it. It gets up to 200 * 10
  // ms = 2 s to disappear.
  for (int i = 0; i < 200 && alive(child); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(alive(child)) << "the model's own child was left running";
}

TEST_F(Process, KillEndsAProgramThatIgnoresTerminate) {
  // It says when it ignores SIGTERM; a signal sent before that would end it.
  write_script(dir.file("stubborn"),
               "trap '' TERM\necho > \"$1.tmp\"\nmv \"$1.tmp\" \"$1\"\n"
               "while :; do sleep 0.05; done\n");
  // The marker file is moved into place after the trap is set, so its existence proves that
  // SIGTERM is already ignored.
  ChildProcess p({dir.file("stubborn"), {dir.file("ignoring")}, "", "", true, false});
  for (int i = 0; i < 3000 && !fs::exists(dir.file("ignoring")); ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(fs::exists(dir.file("ignoring")));
  p.terminate();
  // Leaves time for a wrongly effective SIGTERM to show. The sleep commands inherit the ignored
  // signal, so they survive it as well.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(p.poll()) << "ended although it ignores SIGTERM";
  p.kill();
  EXPECT_EQ(wait_end(p).signal, SIGKILL);
  // Signals after the end do nothing (the pid may belong to another process by then).
  p.kill();
  p.terminate();
}

// The short script starts before the clock does, so the lower bound is 150 ms rather than its full
// 200 ms. The upper bound of 3 s lies under the 4 s limit and shows that the end of a, not the
// limit, woke the wait.
TEST_F(Process, WaitReturnsWhenAProcessEndsAndNotBefore) {
  write_script(dir.file("short"), "sleep 0.2\n");
  write_script(dir.file("long"), "sleep 5\n");
  ChildProcess a({dir.file("short"), {}, "", "", true, false});
  ChildProcess b({dir.file("long"), {}, "", "", true, false});
  auto t0 = std::chrono::steady_clock::now();
  wait_for_any({&a, &b}, 4s);
  auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_LT(waited, 3s);
  EXPECT_GE(waited, 150ms);
  EXPECT_TRUE(a.poll());
  // b sleeps for 5 s, longer than the wait may last, so it must still be running.
  EXPECT_FALSE(b.poll());
  b.kill();
  wait_end(b);
}

// Unlike output_file, which gathers both streams in one file, run_command keeps them apart.
TEST_F(Process, RunCommandCapturesBothOutputsAndTheStatus) {
  write_script(dir.file("talk"), "echo out \"$1\"; echo err >&2; exit 4\n");
  CommandResult r = run_command(dir.file("talk"), {"x y"}, 10s);
  EXPECT_EQ(r.out, "out x y\n");
  EXPECT_EQ(r.err, "err\n");
  EXPECT_EQ(r.status.code, 4);
  EXPECT_FALSE(r.timed_out);

  // A bare name is looked up in PATH.
  EXPECT_EQ(run_command("echo", {"hi"}, 10s).out, "hi\n");
  // A program that cannot be started throws, as the ChildProcess constructor does, and gives no
  // result.
  EXPECT_THROW(run_command(dir.file("none"), {}, 10s), std::system_error);
}

TEST_F(Process, RunCommandKillsACommandThatDoesNotAnswer) {
  // exec replaces the shell with sleep, so one process holds the output and the kill ends it.
  write_script(dir.file("hang"), "echo started\nexec sleep 600\n");
  auto t0 = std::chrono::steady_clock::now();
  CommandResult r = run_command(dir.file("hang"), {}, 300ms);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.status.signal, SIGKILL);
  // Output written before the time limit is kept even though the command was killed.
  EXPECT_EQ(r.out, "started\n");
}

}  // namespace
}  // namespace cv::test
