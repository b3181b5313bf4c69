#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "base/errors.h"
#include "platform/fs.h"
#include "platform/line_io.h"
#include "platform/signal_cleanup.h"

namespace cv {
namespace {

// The folder part of a native path ("." for a bare name, "/" at the root).
std::string folder_of(const std::string& p) {
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

std::string in_folder(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Links followed by the kernel's own limit; a longer chain is a loop.
constexpr int max_links = 40;

TempFile create_in(const std::string& native_dir, mode_t mode) {
  const std::string dir = native_dir.empty() ? "." : native_dir;
  auto seed = static_cast<unsigned>(::getpid()) ^
              static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (unsigned n = 0; n < 0x10000; ++n) {
    unsigned unique = (seed + n) & 0xFFFF;
    if (unique == 0) continue;
    char name[16];
    std::snprintf(name, sizeof name, "CV%04X.TMP", unique);
    TempFile t{name, in_folder(dir, name), -1};
    // O_EXCL also refuses a symbolic link put under the name, dangling or not.
    t.fd = ::open(t.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (t.fd >= 0) {
      struct stat st;
      if (::fstat(t.fd, &st) != 0) {
        int e = errno;
        ::close(t.fd);
        ::unlink(t.path.c_str());
        throw HostError(file_error_number(e, FileUse::Creating));
      }
      t.device = st.st_dev;
      t.inode = st.st_ino;
      return t;
    }
    if (errno != EEXIST) throw HostError(file_error_number(errno, FileUse::Creating));
  }
  throw HostError(err::path_file_access);
}

// Gives the written file the owner, group and mode of the file it replaces.
// A process may not give a file away, so an owner it cannot set is left as
// it is (the group still when the user belongs to it); the mode is set last,
// as changing the owner may clear its set-id bits.
int take_attributes(int fd, const struct stat& old_file) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return file_error_number(errno, FileUse::Creating);
  if (now.st_uid != old_file.st_uid || now.st_gid != old_file.st_gid) {
    if (::fchown(fd, old_file.st_uid, old_file.st_gid) != 0 && now.st_gid != old_file.st_gid)
      (void)::fchown(fd, static_cast<uid_t>(-1), old_file.st_gid);
  }
  if (::fchmod(fd, old_file.st_mode & 07777) != 0)
    return file_error_number(errno, FileUse::Creating);
  return 0;
}

// Syncs a folder, so that a rename in it survives a power loss. File systems
// that cannot sync a folder say so with EINVAL; there is nothing to do then.
int sync_folder(const std::string& dir) {
  int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return 0;
  int result = 0;
  if (::fsync(d) != 0 && errno != EINVAL && errno != ENOTSUP) result = err::io_error;
  ::close(d);
  return result;
}

}  // namespace

bool TempFile::still_named() const {
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && st.st_dev == device &&
         st.st_ino == inode;
}

TempFile create_temp_file(const std::string& native_dir) {
  return create_in(native_dir, 0600);
}

std::string follow_links(const std::string& native) {
  std::string p = native;
  for (int i = 0; i < max_links; ++i) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
    if (n < 0) return p;
    if (static_cast<size_t>(n) >= target.size()) {  // grew meanwhile: read it again
      --i;
      continue;
    }
    target.resize(static_cast<size_t>(n));
    p = target[0] == '/' ? target : in_folder(folder_of(p), target);
  }
  throw HostError(file_error_number(ELOOP, FileUse::Reading));
}

FileReplacement::FileReplacement(const std::string& native_target)
    : target_(follow_links(native_target)) {
  struct stat st;
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) throw HostError(err::path_file_access);
  // A new file is created with the usual mode under the umask (and the
  // folder's default ACL); a replacement is kept to the user until it takes
  // the mode of the file it replaces.
  // No signal may end the program between the file's creation and its
  // registration for removal.
  EndingSignalsHeld held;
  temp_ = create_in(folder_of(target_), exists ? 0600 : 0666);
  signal_slot_ = remember_temp_file(temp_.path, temp_.device, temp_.inode);
}

FileReplacement::~FileReplacement() {
  discard();
}

void FileReplacement::discard() {
  if (temp_.fd >= 0) ::close(temp_.fd);
  temp_.fd = -1;
  if (!committed_ && temp_.still_named()) ::unlink(temp_.path.c_str());
  temp_.path.clear();
  forget_temp_file(signal_slot_);
  signal_slot_ = -1;
}

int FileReplacement::commit() {
  if (committed_ || temp_.fd < 0) return err::io_error;
  auto fail = [this](int number) {
    discard();
    return number;
  };
  if (::fsync(temp_.fd) != 0) return fail(file_error_number(errno, FileUse::Creating));
  struct stat old_file;
  if (::stat(target_.c_str(), &old_file) == 0) {
    if (!S_ISREG(old_file.st_mode)) return fail(err::path_file_access);
    if (int e = take_attributes(temp_.fd, old_file)) return fail(e);
  }
  int fd = temp_.fd;
  temp_.fd = -1;
  if (::close(fd) != 0) return fail(file_error_number(errno, FileUse::Creating));
  if (!temp_.still_named()) return fail(err::path_file_access);
  if (::rename(temp_.path.c_str(), target_.c_str()) != 0)
    return fail(file_error_number(errno, FileUse::Creating));
  committed_ = true;
  temp_.path.clear();
  forget_temp_file(signal_slot_);
  signal_slot_ = -1;
  return sync_folder(folder_of(target_));
}

int replace_file_contents(const std::string& native_target, std::string_view bytes) {
  try {
    FileReplacement out(native_target);
    LineWriter writer(out.fd());
    writer.write_raw(bytes);
    int failure = writer.finish();
    if (!failure) failure = out.commit();
    if (failure) out.discard();
    return failure;
  } catch (const HostError& e) {
    return e.number();
  }
}

}  // namespace cv
