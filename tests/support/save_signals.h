// Catching a process in the middle of a save: its temporary file
// ("CVxxxx.TMP") has appeared beside the file it replaces and is not renamed
// yet. The process is stopped there, so a signal sent next surely lands
// during the save.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace cv::test {

// The program's temporary files in dir.
std::vector<std::string> temp_files_in(const std::string& dir);

// Watches dir until a temporary file appears, then stops pid (SIGSTOP) and
// checks the file is still there. True when pid is stopped mid-save; false
// when the save ended first or pid ended (pid is then left running or
// reaped as it is) or nothing appeared within timeout_ms.
bool stop_mid_save(pid_t pid, const std::string& dir, int timeout_ms = 20000);

// Sends sig to a process stopped by stop_mid_save, lets it go on and waits
// for it; its wait status.
int signal_stopped(pid_t pid, int sig);

}  // namespace cv::test
