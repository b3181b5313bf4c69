// The files around a batch: the list of option files (a plain text file,
// one path a line, the same for the Batch window and cv-opt), the results
// as CSV or JSON, and the model named by a cv-gui.ini.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "batch/runs.h"

namespace cv::batch {

struct BatchFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The option files of a list, as absolute native paths: a relative line
// names a file relative to the list's folder; blank lines and lines that
// begin with '#' are skipped; a carriage return before the line feed is
// dropped. Throws BatchFileError when the list cannot be read.
std::vector<std::string> read_list(const std::string& list_file);

// Writes the option files, one absolute path a line, replacing the file only
// once the new one is complete. Throws BatchFileError.
void write_list(const std::string& list_file, const std::vector<std::string>& option_files);

// The results, one row per run: file, titles, period, region, state, start,
// end, elapsed seconds, exit, detail, the message and output file with size
// and time, and the log. Texts are UTF-8.
std::string results_csv(const std::vector<Run>& runs);
std::string results_json(const std::vector<Run>& runs);
// Writes results_json when the file name ends in ".json", else results_csv.
// Throws BatchFileError.
void write_results(const std::string& file, const std::vector<Run>& runs);

// The model directory, model executable and data directory of a cv-gui.ini,
// read as the window reads it at start-up. Throws BatchFileError when the
// file cannot be read or names no model.
ModelSetup read_model_setup(const std::string& ini_file);

// "2026-12-26 10:19:28", local time.
std::string local_time_text(Clock::time_point t);

}  // namespace cv::batch
