// A complete option file for reader tests, packet by packet, with the
// reports database rows its region and source codes need.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "state/lookup_queries.h"
#include "support/fake_reports_db.h"
#include "support/sample_option_lines.h"

namespace cv::test {

struct Packet {
  std::string header;
  std::vector<std::string> lines;  // body lines, without the end marker
  bool end = true;                 // written with "/END/"
};

// The body of an /OPTIONS/ packet: two title lines, the sample fuel and
// temperature lines, the altitude line.
inline std::vector<std::string> options_body(std::string title1, std::string title2,
                                             std::string altitude) {
  // The reader takes these lines by position, not by label: the titles first, then the samples,
  // and the altitude as the eleventh line. Another order would put values into the wrong fields.
  std::vector<std::string> lines = {std::move(title1), std::move(title2)};
  for (auto& l : sample_fuel_and_temperature_lines()) lines.push_back(std::move(l));
  lines.push_back(std::move(altitude));
  return lines;
}

// Starts as a complete file that tests then change by chained calls; text() joins the packets in
// their order and puts the loose lines behind them.
class OptionFile {
 public:
  // Every mandatory packet plus /GROWTH FILES/, /STAGE II/ and /SOURCE CATEGORY/.
  OptionFile() {
    // Some values differ from what the reader stores, so that its work shows: Base Run is to
    // become BASE RUN, run.msg has no directory and outputs/run.out a relative one. /DETERIORATE
    // FILES/ is left out.
    packets_ = {
        {"/OPTIONS/", options_body("Title 1            :  Base Run ", "Title 2            : second",
                                   "Altitude of region : low")},
        {"/PERIOD/",
         {"Period type        : Annual", "Summation type     : Typical day",
          "Year of episode    : 1996",
          "Season of year     : ", "Month of year      : ", "Weekday or weekend : Weekday"}},
        {"/REGION/", {"Region Level       : STATE", "California         : 06000"}},
        {"/ALLOC FILES/", {"Contruction empl.  :/data/ALLOCATE/CA_const.alo"}},
        {"/POP FILES/", {"Population File    :/data/POP/CA.pop"}},
        {"/GROWTH FILES/", {"Growth FILE        : /data/growth/nr.grw"}},
        {"/EMFAC FILES/", {"THC exhaust        : emsfac/ExhThc.emf"}},
        {"/RUNFILES/",
         {"ALLOC XREF         : /data/allocate/allocate.xrf",
          "ACTIVITY           : /data/activity/activity.dat",
          "TECHNOLOGY         : /data/tech/tech.dat",
          "SEASONALITY        : /data/season/season.dat",
          "REGIONS            : /data/season/season.dat", "MESSAGE            : run.msg",
          "OUTPUT DATA        : outputs/run.out", "QSF3 AMS           : "}},
        {"/STAGE II/", {"Control Factor     : 0"}},
        {"/SOURCE CATEGORY/", {"                   :2260001010"}},
    };
  }

  // Replaces the body in place, so the packet keeps its position; an unknown header goes behind
  // the other packets but still before the appended lines. With end false no /END/ is written.
  OptionFile& set(const std::string& header, std::vector<std::string> lines, bool end = true) {
    for (auto& p : packets_)
      if (p.header == header) {
        p.lines = std::move(lines);
        p.end = end;
        return *this;
      }
    packets_.push_back({header, std::move(lines), end});
    return *this;
  }
  // Headers are unique among the packets, as set() never adds one twice, so at most one is erased;
  // an absent header changes nothing. Appended lines are not searched.
  OptionFile& remove(const std::string& header) {
    for (size_t i = 0; i < packets_.size(); ++i)
      if (packets_[i].header == header) packets_.erase(packets_.begin() + static_cast<long>(i));
    return *this;
  }
  // Adds a raw line behind the last packet, for a second copy of a packet or for one without an
  // end.
  OptionFile& append_line(std::string line) {
    tail_.push_back(std::move(line));
    return *this;
  }

  std::string text() const {
    // This line belongs to no packet, so the reader has to pass over it.
    std::string out = "Written by Calvane interface at 1/2/1997 10:00:00 AM\r\n";
    for (const auto& p : packets_) {
      out += p.header + "\r\n";
      for (const auto& l : p.lines) out += l + "\r\n";
      if (p.end) out += "/END/\r\n";
    }
    for (const auto& l : tail_) out += l + "\r\n";
    return out;
  }

 private:
  std::vector<Packet> packets_;
  std::vector<std::string> tail_;
};

// Programs the county and equipment rows the default file's codes need.
inline void program_lookups(FakeReportsDb& db) {
  FakeResult state_row{{"COUNTY"}, {{"The State of California"}}};
  // 06000 and 32000 name whole states, 06037 and 32003 single counties.
  db.on(county_lookup_sql, {"06000"}, state_row);
  db.on(county_lookup_sql, {"06037"}, {{"COUNTY"}, {{"Los Angeles"}}});
  db.on(county_lookup_sql, {"32000"}, {{"COUNTY"}, {{"The State of Nevada"}}});
  db.on(county_lookup_sql, {"32003"}, {{"COUNTY"}, {{"Clark"}}});
  // The descriptions the reader tests expect join these columns in another order: EQUIP,
  // Classification, Engine Type.
  FakeResult equipment{{"SCC", "EQUIP", "Engine Type", "Classification"},
                       {{"2260001010", "Motorcycles: Off-Road", "2-Stroke", "Recreational"}}};
  db.on(scc_lookup_sql, {"2260001010"}, equipment);
  db.on(scc_lookup_sql, {"2270002003"},
        {{"SCC", "EQUIP", "Engine Type", "Classification"},
         {{"2270002003", "Pavers", "Diesel", "Construction"}}});
}

}  // namespace cv::test
