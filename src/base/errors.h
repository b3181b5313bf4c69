// Failures carry the host run time's numbers, as the program's messages show
// them: "file error 53", "Read options error ...53" and so on.
#pragma once

#include <stdexcept>
#include <string>

namespace cv {

namespace err {
constexpr int invalid_call = 5;
constexpr int overflow = 6;
constexpr int out_of_memory = 7;
constexpr int out_of_string_space = 14;
constexpr int bad_file_name = 52;
constexpr int file_not_found = 53;
constexpr int io_error = 57;
constexpr int disk_full = 61;
constexpr int input_past_end = 62;
constexpr int permission_denied = 70;
constexpr int path_file_access = 75;  // a folder, pipe or device where a file is wanted
constexpr int path_not_found = 76;
constexpr int subscript_out_of_range = 9;
constexpr int duplicate_key = 457;
constexpr int dialog_cancelled = 32755;
}  // namespace err

// The run time's text for a failure number ("" when it has none of its own).
std::string error_text(int number);

class HostError : public std::runtime_error {
 public:
  explicit HostError(int number);
  HostError(int number, const std::string& text);
  int number() const { return number_; }
  const std::string& text() const { return text_; }

 private:
  int number_;
  std::string text_;
};

}  // namespace cv
