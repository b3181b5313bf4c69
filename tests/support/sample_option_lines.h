// Lines of option files that tests and benchmarks share.
#pragma once

#include <string>
#include <vector>

namespace cv::test {

// The fuel and temperature lines of an /OPTIONS/ packet (lines 3 to 10),
// between the two titles and the altitude.
inline std::vector<std::string> sample_fuel_and_temperature_lines() {
  return {
      "Fuel RVP for gas   : 9.0",  "Oxygen Weight %    : 2.0",   "Gas sulfur %       : 0.0339",
      "Diesel sulfur %    : 0.33", "CNG/LPG sulfur %   : 0.003", "Minimum temper. (F): 60",
      "Maximum temper. (F): 84",   "Average temper. (F): 75",
  };
}

// An /OPTIONS/ packet, header to end marker, with the given titles and
// altitude and the sample fuel and temperature values.
inline std::vector<std::string> sample_options_packet(const std::string& title1,
                                                      const std::string& title2,
                                                      const std::string& altitude = "LOW") {
  std::vector<std::string> lines = {"/OPTIONS/", "Title 1            : " + title1,
                                    "Title 2            : " + title2};
  for (auto& l : sample_fuel_and_temperature_lines()) lines.push_back(std::move(l));
  lines.push_back("Altitude of region : " + altitude);
  lines.push_back("/END/");
  return lines;
}

// The first lines of an option file as the program writes one: its first
// line, an /OPTIONS/ packet with the given titles, an annual /PERIOD/ of
// 1996 on a typical weekday and a /REGION/ of the whole nation.
inline std::vector<std::string> sample_file_start(const std::string& title1,
                                                  const std::string& title2) {
  std::vector<std::string> lines = {"Written by Calvane interface at 1/2/1997 10:00:00 AM"};
  for (auto& l : sample_options_packet(title1, title2)) lines.push_back(std::move(l));
  for (const char* l :
       {"/PERIOD/", "Period type        : Annual", "Summation type     : Typical day",
        "Year of episode    : 1996",
        "Season of year     : ", "Month of year      : ", "Weekday or weekend : Weekday", "/END/",
        "/REGION/", "Region Level       : US TOTAL", "/END/"})
    lines.emplace_back(l);
  return lines;
}

// An option file with every mandatory packet; its run files name the
// message and output files given (relative ones lie under the model
// directory).
inline std::string batch_option_text(const std::string& title, const std::string& message,
                                     const std::string& output) {
  const std::vector<std::string> lines = {
      "/OPTIONS/",
      "Title 1            : " + title,
      "Title 2            : ",
      "/END/",
      "/PERIOD/",
      "Period type        : Seasonal",
      "Summation type     : Typical day",
      "Year of episode    : 2026",
      "Season of year     : Summer",
      "Month of year      : ",
      "Weekday or weekend : Weekday",
      "/END/",
      "/REGION/",
      "Region Level       : US TOTAL",
      "/END/",
      "/ALLOC FILES/",
      "/END/",
      "/POP FILES/",
      "/END/",
      "/EMFAC FILES/",
      "/END/",
      "/RUNFILES/",
      "MESSAGE            : " + message,
      "OUTPUT DATA        : " + output,
      "/END/",
  };
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

}  // namespace cv::test
