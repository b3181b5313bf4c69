/*
 * Gives a fuzz target a private directory, whole-file reads and writes, and a check that aborts.
 * The first scratch_dir call makes the directory, keeps its path in one static pointer and
 * registers the exit handler that deletes the tree. A failed check ends in abort, which skips exit
 * handlers, so the directory then stays on disk.
 */
#include "support/fuzz_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace cv::fuzz {
namespace {

void remove_tree(const std::string& path, bool keep_top) {
  struct stat st;
  // lstat does not follow links, so a symbolic link is itself unlinked and the tree it points to
  // is left alone.
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    ::chmod(path.c_str(), 0700);
    if (DIR* d = ::opendir(path.c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        remove_tree(path + "/" + n, false);
      }
      ::closedir(d);
    }
    if (!keep_top) ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

std::string make_scratch() {
  std::string base = "/dev/shm";
  struct stat st;
  if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(base.c_str(), W_OK) != 0) {
    const char* t = std::getenv("TMPDIR");
    base = t && *t ? t : "/tmp";
  }
  // CVGUI_FUZZ_TAG names the run, so that scripts/fuzz can remove what a
  // crashed target (which skips its own clean-up) left behind.
  const char* tag = std::getenv("CVGUI_FUZZ_TAG");
  // mkdtemp overwrites the six X in place, so tmpl then holds the real path; with the tag "a" it
  // starts as "/dev/shm/cvfuzz.aXXXXXX".
  std::string tmpl = base + "/cvfuzz." + (tag ? tag : "") + "XXXXXX";
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return tmpl;
}

std::string* scratch = nullptr;

void remove_scratch() {
  if (scratch) remove_tree(*scratch, false);
}

}  // namespace

const std::string& scratch_dir() {
  if (!scratch) {
    // Held by a plain pointer, the string has no destructor run at exit and is still there for
    // remove_scratch.
    scratch = new std::string(make_scratch());
    std::atexit(remove_scratch);
  }
  return *scratch;
}

void write_file(const std::string& path, std::string_view data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return {};
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void empty_dir(const std::string& dir) {
  remove_tree(dir, true);
}

void check(bool cond, const char* what) {
  if (cond) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace cv::fuzz
