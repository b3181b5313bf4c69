/*
 * Turns a run-time failure number into its message text and builds the exception that carries
 * both. A HostError made from a number alone gets its text from the table here, while one made
 * with a text keeps that text whatever the number.
 */
#include "base/errors.h"

namespace cv {

std::string error_text(int number) {
  switch (number) {
    case err::invalid_call: return "Invalid procedure call or argument";
    case err::overflow: return "Overflow";
    case err::out_of_memory: return "Out of memory";
    case err::out_of_string_space: return "Out of string space";
    case err::subscript_out_of_range: return "Subscript out of range";
    case err::file_not_found: return "File not found";
    case err::io_error: return "Device I/O error";
    case err::disk_full: return "Disk full";
    case err::permission_denied: return "Permission denied";
    case err::path_not_found: return "Path not found";
    case err::input_past_end: return "Input past end of file";
    case err::bad_file_name: return "Bad file name or number";
    case err::path_file_access: return "Path/File access error";
    case err::duplicate_key:
      return "This key is already associated with an element of this collection";
    case err::dialog_cancelled: return "Cancel was selected.";
    // A number without a case of its own gets this general text, so the result is never empty.
    default: return "Application-defined or object-defined error";
  }
}

HostError::HostError(int number) : HostError(number, error_text(number)) {}

// The base class gets the text too, so what() and text() give the same words.
HostError::HostError(int number, const std::string& text)
    : std::runtime_error(text), number_(number), text_(text) {}

}  // namespace cv
