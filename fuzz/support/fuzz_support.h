// Shared pieces of the fuzz targets: a scratch directory per process, file
// helpers and a check that turns a broken invariant into a crash the fuzzer
// reports (with the input that caused it).
#pragma once

#include <string>
#include <string_view>

namespace cv::fuzz {

// A directory of its own for this process (created on first use, removed at
// exit). Prefers /dev/shm so the many small writes stay in memory.
const std::string& scratch_dir();

void write_file(const std::string& path, std::string_view data);
// The file's bytes; "" when it cannot be read.
std::string read_file(const std::string& path);
// Removes every entry of dir (not dir itself), recursively.
void empty_dir(const std::string& dir);

// Aborts with the message when cond is false.
void check(bool cond, const char* what);

}  // namespace cv::fuzz
