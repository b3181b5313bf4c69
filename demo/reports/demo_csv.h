// The source tables of the demo reports database: CSV files in UTF-8 with a
// heading line. Read by the generator that writes the database and by the
// tests that check the database against them.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text.h"

namespace cv::demo {

using CsvRecord = std::vector<std::string>;

// One CSV line: fields separated by commas, a field in double quotes may
// hold commas and doubled quotes.
inline CsvRecord split_csv(const std::string& line) {
  CsvRecord fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

// The records of a CSV file after its heading line, in Windows-1252 as the
// program holds text, each with at least `width` fields. Throws
// std::runtime_error for a file that cannot be read or a short line.
inline std::vector<CsvRecord> read_csv(const std::string& path, size_t width) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<CsvRecord> records;
  std::string line;
  std::getline(in, line);  // heading
  while (std::getline(in, line)) {
    if (line.empty() || line == "\r") continue;
    CsvRecord r = split_csv(line);
    if (r.size() < width) throw std::runtime_error("short line in " + path + ": " + line);
    for (std::string& f : r) f = utf8_to_cp1252(f);
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace cv::demo
