// Temporary files that a signal ending the program must not leave behind.
// A save writes its new file under a temporary name beside the file it
// replaces; when SIGTERM, SIGINT or SIGHUP ends the program meanwhile, the
// handlers remove that file before the process ends as the signal asks.
// (SIGKILL cannot be caught: what it leaves is the next save's to ignore.)
#pragma once

#include <string>

namespace cv {

// Installs the handlers, once per process. A signal the process was started
// with ignored (SIGHUP under nohup) stays ignored.
void remove_temp_files_on_signals();

// Registers a temporary file for removal should one of those signals end
// the process; the file is named by path and told from anything put under
// its name later by its device and inode. Returns a slot for forget_temp_file,
// or -1 when none is free (the file is then merely not removed).
int remember_temp_file(const std::string& path, unsigned long long device,
                       unsigned long long inode);
// The file is no temporary file any more (renamed or removed).
void forget_temp_file(int slot);

// Holds back SIGTERM, SIGINT and SIGHUP while it lives, so that a temporary
// file is registered before such a signal can end the process: one that
// arrives meanwhile is handled when the object goes.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  alignas(8) unsigned char saved_[128];  // the thread's signal mask before (a sigset_t)
};

}  // namespace cv
