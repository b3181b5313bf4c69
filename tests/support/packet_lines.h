// The lines of one packet of an option file text, for tests that check
// what a save wrote.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace cv::test {

// The lines of the packet named name (its header line as written), from
// the header to its /END/, without line ends; none when there is no such
// packet.
inline std::vector<std::string> packet_of(const std::string& text, const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == name) inside = true;
    if (!inside) continue;
    lines.push_back(line);
    if (line == "/END/") break;
  }
  return lines;
}

}  // namespace cv::test
