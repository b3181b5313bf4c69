// Replacing a file by new content without ever leaving a partial file in its
// place: the content goes into a temporary file created beside the file it
// replaces and is written through the descriptor that creation returned (a
// name is never opened a second time, so nothing put under it meanwhile is
// written to); once complete, the temporary file is synced, given the
// replaced file's mode, owner and group, renamed over it, and the folder is
// synced, so a power loss leaves either the old file or the new one.
#pragma once

#include <string>
#include <string_view>

namespace cv {

// A temporary file of the program ("CVxxxx.TMP"), created exclusively: its
// name named nothing before, and fd is the file that was created.
struct TempFile {
  std::string name;  // "CVxxxx.TMP"
  std::string path;  // its native path
  int fd = -1;       // open for writing
  // The file system entry created, to tell it from anything put under its
  // name later.
  unsigned long long device = 0, inode = 0;
  // Whether path still names the file created.
  bool still_named() const;
};

// Creates a new temporary file in a native folder ("" is the current one),
// readable and writable by the user only until it is given its final mode.
// Throws HostError (the failure's number) when none can be created there.
TempFile create_temp_file(const std::string& native_dir);

// The file a native path names once symbolic links are followed (a relative
// link is taken from the link's own folder); the path itself when it is no
// link. A link to nothing gives the path it points to, where the file will
// be created. Throws HostError for a chain of links that does not end, with
// the number a read of it would fail with.
std::string follow_links(const std::string& native);

class FileReplacement {
 public:
  // Begins replacing the file at a native path. A symbolic link is followed
  // and the file it names is replaced (the link stays). Throws HostError:
  // path_file_access when the target exists and is not an ordinary file (a
  // folder, a pipe, a device), else the number of the failure to create the
  // temporary file beside the target.
  explicit FileReplacement(const std::string& native_target);
  // Removes the temporary file unless it was committed.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The file that is replaced (links followed).
  const std::string& target() const { return target_; }
  const std::string& temp_name() const { return temp_.name; }
  const std::string& temp_path() const { return temp_.path; }
  // The temporary file, open for writing; it stays owned by this object.
  int fd() const { return temp_.fd; }

  // Puts the written file in the target's place: syncs it, gives it the
  // target's mode (and owner and group, where the process may set them; a
  // new file gets the usual mode under the umask), renames it over the
  // target and syncs the folder. Returns 0, or the failure's number; on a
  // failure before the rename the target is as it was and the temporary
  // file is removed. When the temporary name no longer names the file
  // written (something was put in its place), nothing is renamed.
  int commit();
  // Closes and removes the temporary file; the target stays as it was. A
  // name that no longer is the temporary file is left alone.
  void discard();

 private:
  std::string target_;
  TempFile temp_;
  bool committed_ = false;
  int signal_slot_ = -1;  // the temporary file's entry for the signal handlers
};

// Replaces the file at a native path by bytes, through a FileReplacement:
// returns 0, or the failure's number with the old file left as it was.
// Throws nothing.
int replace_file_contents(const std::string& native_target, std::string_view bytes);

}  // namespace cv
