#include "platform/copy_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

extern char** environ;

namespace cv::test {
namespace {

using Outcome = CopyLock::Outcome;

std::string first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// A copy of the program in a child process: it takes the lock, reports the
// outcome on a pipe ('t' taken, 'o' other copy, 'u' unavailable) and keeps
// whatever it holds until told to end, or until it is killed.
struct Copy {
  pid_t pid = -1;
  int report = -1;  // read end
  int end = -1;     // write end: closing it ends the copy
};

// go, when given, is a pipe the copy waits on before it takes the lock (for
// the end of its input), so that several copies start at the same moment.
Copy start_copy(const std::string& path, const int* go = nullptr, bool start_program = false) {
  int report[2], end[2];
  if (::pipe(report) != 0 || ::pipe(end) != 0) throw std::runtime_error("pipe");
  Copy copy;
  copy.pid = ::fork();
  if (copy.pid == 0) {
    ::close(report[0]);
    ::close(end[1]);
    char byte;
    if (go) {
      ::close(go[1]);
      (void)::read(go[0], &byte, 1);
    }
    CopyLock lock;
    const Outcome outcome = lock.take(path);
    if (start_program) {
      // A program started by the copy (as the core model is) outlives it.
      pid_t child;
      const char* argv[] = {"sleep", "30", nullptr};
      ::posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ);
      (void)::write(report[1], &child, sizeof child);
    }
    const char answer = outcome == Outcome::taken        ? 't'
                        : outcome == Outcome::other_copy ? 'o'
                                                         : 'u';
    (void)::write(report[1], &answer, 1);
    (void)::read(end[0], &byte, 1);
    ::_exit(0);  // without releasing: the lock ends with the process
  }
  ::close(report[1]);
  ::close(end[0]);
  copy.report = report[0];
  copy.end = end[1];
  return copy;
}

char outcome_of(const Copy& copy) {
  char answer = '?';
  EXPECT_EQ(::read(copy.report, &answer, 1), 1);
  return answer;
}

void finish(Copy& copy, bool kill = false) {
  if (kill) ::kill(copy.pid, SIGKILL);
  ::close(copy.end);
  ::waitpid(copy.pid, nullptr, 0);
  ::close(copy.report);
}

// The number of a process that has ended.
pid_t ended_process() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(CopyLock, TheLockOfARunningCopyIsSeenAndTakenOverOnceThatCopyIsGone) {
  for (const bool killed : {false, true}) {
    ScratchDir dir;
    const std::string path = dir.file("copy.lock");
    Copy running = start_copy(path);
    ASSERT_EQ(outcome_of(running), 't');
    CopyLock second;
    EXPECT_EQ(second.take(path), Outcome::other_copy);
    EXPECT_EQ(first_line(path), std::to_string(running.pid)) << "the file names its copy";
    // Gone without removing its file: ended without its orderly end, or killed.
    finish(running, killed);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(second.take(path), Outcome::taken) << (killed ? "killed" : "ended");
    EXPECT_EQ(first_line(path), std::to_string(::getpid()));
    second.release();
    EXPECT_FALSE(std::filesystem::exists(path)) << "the orderly end removes the file";
  }
}

// The core model, started by a copy, may outlive it: it does not hold the
// copy's lock.
TEST(CopyLock, AProgramTheCopyStartedDoesNotKeepTheLock) {
  ScratchDir dir;
  const std::string path = dir.file("copy.lock");
  Copy copy = start_copy(path, nullptr, true);
  pid_t program = -1;
  ASSERT_EQ(::read(copy.report, &program, sizeof program), static_cast<ssize_t>(sizeof program));
  ASSERT_EQ(outcome_of(copy), 't');
  finish(copy, true);
  CopyLock next;
  EXPECT_EQ(next.take(path), Outcome::taken);
  ::kill(program, SIGKILL);
  ::waitpid(program, nullptr, 0);
}

// Copies started at the same moment, on no lock file or on one left over:
// exactly one of them holds the lock, every other one sees it.
TEST(CopyLock, OfCopiesStartedAtOnceExactlyOneTakesTheLock) {
  constexpr int copies = 6;
  for (int round = 0; round < 12; ++round) {
    ScratchDir dir;
    const std::string path = dir.file("copy.lock");
    if (round % 2 == 1) std::ofstream(path) << ended_process() << "\ncv-gui\nlocalhost\n";
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<Copy> started;
    for (int i = 0; i < copies; ++i) started.push_back(start_copy(path, go));
    ::close(go[1]);  // every copy starts now
    ::close(go[0]);
    std::string outcomes;
    for (const Copy& copy : started) outcomes += outcome_of(copy);
    // Every copy holds the others' pipes too: all are told to end first.
    for (Copy& copy : started) ::close(copy.end);
    for (Copy& copy : started) {
      ::waitpid(copy.pid, nullptr, 0);
      ::close(copy.report);
    }
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), 't'), 1)
        << outcomes << (round % 2 ? " over a left-over lock" : " with no lock file");
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), 'o'), copies - 1) << outcomes;
  }
}

TEST(CopyLock, AFolderThatCannotBeClearedLeavesTheProgramWithoutALock) {
  ScratchDir dir;
  const std::string path = dir.file("copy.lock");
  std::filesystem::create_directories(path + "/inside");
  CopyLock lock;
  EXPECT_EQ(lock.take(path), Outcome::unavailable);
  EXPECT_FALSE(lock.held());
  CopyLock elsewhere;
  EXPECT_EQ(elsewhere.take(dir.file("no-such-folder/copy.lock")), Outcome::unavailable);
}

}  // namespace
}  // namespace cv::test
