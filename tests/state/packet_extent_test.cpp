// A save replaces exactly the lines the reader took for a packet: each
// packet ends where its own reader stops (the region's value "/END/" after a
// label, a factor list's marker after blanks, the seventh line of /PERIOD/,
// a file named twice), and the body of a kept packet is copied whole, never
// searched for headers. Each case is a template on which the old rule of one
// end marker for every packet dropped, swallowed, doubled or broke a packet.
#include "state/packet_extent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "state/option_writer.h"
#include "state/scenario.h"
#include "state/test_files.h"
#include "support/recording_host.h"

namespace cv {
namespace {

using test::crlf;
using test::read_file;
using test::write_file;

// Expected wherever stage two is left inactive and the template has no /STAGE II/ packet of its
// own.
const std::string stage2_zero = crlf({"/STAGE II/", "Control Factor     : 0", "/END/"});

struct SaveCase {
  const char* name;
  // May be null for a case that changes nothing and only checks what is kept or dropped.
  std::function<void(Scenario&)> setup;
  std::string templ;
  std::string expected;  // after the first line
};

class SaveFollowsTheReader : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveFollowsTheReader, ReplacesWhatTheReaderRead) {
  test::ScratchDir dir;
  Scenario s;
  // One folder serves both files; the names must differ, as a target that is the template is
  // refused.
  s.opt_dir = s.out_opt_dir = dir.path();
  s.opt_file = "base.opt";
  s.out_opt_file = "out.opt";
  test::RecordingHost host;
  if (GetParam().setup) GetParam().setup(s);
  write_file(dir.file("base.opt"), GetParam().templ);
  ASSERT_TRUE(write_option_file(s, host).ok);
  const std::string out = read_file(dir.file("out.opt"));
  // The stamp line ends at the first CRLF. It is cut off here, so the cases do not depend on the
  // clock.
  const size_t first_end = out.find("\r\n");
  ASSERT_NE(first_end, std::string::npos);
  EXPECT_EQ(out.substr(first_end + 2), GetParam().expected);
}

// Both codes belong to one list in the scenario, however many source packets the template has. The
// list is written at the first header and later source packets are dropped, which keeps the codes
// from appearing twice.
void two_sources(Scenario& s) {
  s.has_sources = s.sources_active = true;
  s.sources = {{"2260001010", "Motorcycles"}, {"2270002003", "Pavers"}};
}

void nevada(Scenario& s) {
  s.region_changed = true;
  s.region_level = 1;
  // The members are given by position: code, county, state name, abbreviation, isState. The code
  // is also the key in the list.
  auto r = std::make_shared<RegionCls>(RegionCls{"32000", "*****", "Nevada", "NV", true});
  s.regions.add(r, r->code);
}

const std::string nevada_packet =
    crlf({"/REGION/", "Region Level       : STATE", "Nevada             : 32000", "/END/"});
// Placed right behind a packet under test. If the skip ran past that packet's true end, it would
// swallow this one, and since alloc_changed is not set it has to come out unchanged.
const std::string alloc_packet = crlf({"/ALLOC FILES/", "Contruction empl.  :/d/ca.alo", "/END/"});

// Each template gives the lines as the reader meets them. In the short /PERIOD/ case the seven
// lines after the header are the three values, /END/, /STAGE II/, factor 30 and /END/, so they are
// all kept, and the packet with factor 40 is appended as if the template had none.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFollowsTheReader,
    ::testing::Values(
        SaveCase{"TwoSourcePacketsGiveOneListAtTheFirst", two_sources,
                 crlf({"/SOURCE CATEGORY/", "                   :2260001010", "/END/", "between",
                       "/SOURCE CATEGORY/", "                   :2270002003", "/END/", "after"}),
                 crlf({"/SOURCE CATEGORY/", "                   :2260001010",
                       "                   :2270002003", "/END/", "between", "after"}) +
                     stage2_zero},
        SaveCase{"RegionEndingAfterALabelKeepsTheNextPacket", nevada,
                 crlf({"/REGION/", "Region Level       : STATE", "End of regions     : /END/"}) +
                     alloc_packet,
                 nevada_packet + alloc_packet + stage2_zero},
        SaveCase{"RegionEndingAfterBlanksKeepsTheNextPacket", nevada,
                 crlf({"/REGION/", "Region Level       : STATE", "   /END/"}) + alloc_packet,
                 nevada_packet + alloc_packet + stage2_zero},
        SaveCase{"RegionGoesOnPastAnEndMarkerWithTextAfterIt", nevada,
                 crlf({"/REGION/", "Region Level       : STATE", "/END/ of the states",
                       "Texas              : 48000", "/END/", "after"}),
                 nevada_packet + crlf({"after"}) + stage2_zero},
        SaveCase{
            "FactorListEndingAfterBlanksKeepsTheNextPacket",
            [](Scenario& s) {
              // Only the changed list is rewritten. The indented end marker is part of the old
              // packet, so it goes with it and the new one starts at the first column.
              s.emfac_changed = true;
              s.emfac_files[4] = "/f/bsfc.emf";
            },
            crlf({"/EMFAC FILES/", "BSFC               : /old/bsfc.emf", "  /END/"}) + alloc_packet,
            crlf({"/EMFAC FILES/", "BSFC               : /f/bsfc.emf", "/END/"}) + alloc_packet +
                stage2_zero},
        SaveCase{"SourceListEndingAfterBlanksKeepsTheNextPacket", two_sources,
                 crlf({"/SOURCE CATEGORY/", "                   :2260001010", "    /END/"}) +
                     alloc_packet,
                 crlf({"/SOURCE CATEGORY/", "                   :2260001010",
                       "                   :2270002003", "/END/"}) +
                     alloc_packet + stage2_zero},
        // /PERIOD/ is read by position: a short packet takes the next lines as
        // its own, here a /STAGE II/ header that the reader never sees. They
        // stay as they are, and the packet the file lacks is added at the end.
        SaveCase{
            "ShortPeriodKeepsTheLinesItTakes",
            [](Scenario& s) { s.stage2_active = true, s.stage2str = "40"; },
            crlf({"/PERIOD/", "Period type        : Annual", "Summation type     : Typical day",
                  "Year of episode    : 1996", "/END/", "/STAGE II/", "Control Factor     : 30",
                  "/END/"}),
            crlf({"/PERIOD/", "Period type        : Annual", "Summation type     : Typical day",
                  "Year of episode    : 1996", "/END/", "/STAGE II/", "Control Factor     : 30",
                  "/END/", "/STAGE II/", "Control Factor     : 40", "/END/"})},
        SaveCase{
            "ChangedPeriodReplacesTheSevenLinesTheReaderRead",
            [](Scenario& s) {
              // The seven lines read are six values and the end marker, so copying goes on at
              // "after". Only the year is set; the other values come from the scenario's defaults
              // and match the template.
              s.period_changed = true;
              s.episode_year = "2001";
            },
            crlf({"/PERIOD/", "Period type        : Annual", "Summation type     : Typical day",
                  "Year of episode    : 1996", "Season of year     : ", "Month of year      : ",
                  "Weekday or weekend : Weekday", "/END/", "after"}),
            crlf({"/PERIOD/", "Period type        : Annual", "Summation type     : Typical day",
                  "Year of episode    : 2001", "Season of year     : ", "Month of year      : ",
                  "Weekday or weekend : Weekday", "/END/", "after"}) +
                stage2_zero},
        // The reader stops at a file named twice and reads on from the next
        // line as from outside any packet.
        SaveCase{
            "FileListEndsAtAFileNamedTwice",
            [](Scenario& s) {
              // File names are compared without regard to case, so /D/A.ALO repeats /d/a.alo and
              // is the last line replaced. The Family housing line and the old /END/ behind it
              // then count as free text and are copied, which is why the output has two end
              // markers.
              s.alloc_changed = true;
              auto a = std::make_shared<AllocCls>(AllocCls{"Contruction empl.  :", "/d/a.alo"});
              s.alloc_files.add(a, a->allocfile);
            },
            crlf({"/ALLOC FILES/", "Contruction empl.  :/d/a.alo", "Census population  :/D/A.ALO",
                  "Family housing     :/d/b.alo", "/END/"}),
            crlf({"/ALLOC FILES/", "Contruction empl.  :/d/a.alo", "/END/",
                  "Family housing     :/d/b.alo", "/END/"}) +
                stage2_zero},
        SaveCase{"KeptPacketBodyIsNotSearchedForHeaders", nullptr,
                 crlf({"/OPTIONS/", "/RUNFILES/ as a title", "Title 2            : ", "/END/"}),
                 crlf({"/OPTIONS/", "/RUNFILES/ as a title", "Title 2            : ", "/END/"}) +
                     stage2_zero},
        SaveCase{"WrittenByLineInsideAPacketIsAValue", nullptr,
                 crlf({"Written by Calvane interface at 1/1/1996", "/OPTIONS/",
                       "Title 1            : Written by Calvane interface at noon",
                       "Title 2            : second", "/END/",
                       "Written by Calvane interface at 2/2/1997"}),
                 crlf({"/OPTIONS/", "Title 1            : Written by Calvane interface at noon",
                       "Title 2            : second", "/END/"}) +
                     stage2_zero},
        SaveCase{"RegionLabelKeepsNoColonOfTheCountyName",
                 [](Scenario& s) {
                   // "St. Bernard: East" is cut to 16 characters, "St. Bernard: Eas", and its
                   // colon turns into a blank. With " LA" the label is 19 long, and the only colon
                   // left in the line is the one before the code.
                   s.region_changed = true;
                   s.region_level = 2;
                   auto r = std::make_shared<RegionCls>(
                       RegionCls{"22087", "St. Bernard: East", "Louisiana", "LA", false});
                   s.regions.add(r, r->code);
                 },
                 crlf({"/REGION/", "/END/"}),
                 crlf({"/REGION/", "Region Level       : COUNTY", "St. Bernard  Eas LA: 22087",
                       "/END/"}) +
                     stage2_zero},
        SaveCase{"FileWithoutDescriptorNeverReadsAsTheEndMarker",
                 [](Scenario& s) {
                   // With no descriptor the line would start with /end/, which the reader of file
                   // lists takes as the end marker. The writer puts a blank in front, enough
                   // because that reader looks for the marker only in the first column.
                   s.alloc_changed = true;
                   auto a = std::make_shared<AllocCls>(AllocCls{"", "/end/x.alo"});
                   s.alloc_files.add(a, a->allocfile);
                 },
                 crlf({"/ALLOC FILES/", "/END/"}),
                 crlf({"/ALLOC FILES/", " /end/x.alo", "/END/"}) + stage2_zero}),
    [](const auto& info) { return std::string(info.param.name); });

// The extent of each packet, line by line, as its reader stops.
TEST(PacketExtent, StopsWhereEachReaderStops) {
  struct Line {
    PacketId id;
    const char* text;
    bool ends;
  };
  // The same marker counts differently by packet. A region line ends the packet if its whole value
  // is the marker, blanks aside, so text after it keeps the packet open. The /OPTIONS/ reader
  // wants it in the first column but ignores what follows. The source and factor lists also accept
  // it after blanks, though not after other text.
  const Line lines[] = {
      {PacketId::region, "/END/", true},
      {PacketId::region, "  /end/  ", true},
      {PacketId::region, "Last               : /END/", true},
      {PacketId::region, "/END/ more", false},
      {PacketId::options, "/END/ more", true},
      {PacketId::options, " /END/", false},
      {PacketId::emfac, "   /end/", true},
      {PacketId::deter, "x /END/", false},
      {PacketId::sources, "  /END/x", true},
      {PacketId::runfiles, "/end/", true},
      {PacketId::growth, "  /END/", false},
      {PacketId::stage2, "/END/", true},
      {PacketId::period, "/END/", false},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(std::string(packet_name(l.id)) + " \"" + l.text + "\"");
    EXPECT_EQ(ends_packet(l.id, l.text), l.ends);
    // A fresh object for each line, because the extent of /PERIOD/ depends on how many lines it
    // has already been given.
    EXPECT_EQ(PacketExtent(l.id).is_last(l.text), l.ends);
  }
  PacketExtent period(PacketId::period);
  // Even an end marker does not close /PERIOD/ early. The count alone decides, so the last line
  // closes it whatever its text.
  for (int i = 1; i < period_line_count; ++i) EXPECT_FALSE(period.is_last("/END/"));
  EXPECT_TRUE(period.is_last("anything"));
}

// Comparing addresses works because header_packet and packet hand out the same table entry, not
// copies. Leading blanks, lower case and trailing words are accepted; another character before the
// slash, an unknown name or an empty line gives a null pointer.
TEST(PacketExtent, HeadersAreFoundAsTheReaderFindsThem) {
  EXPECT_EQ(header_packet("  /options/ by hand"), &packet(PacketId::options));
  EXPECT_EQ(header_packet("/SOURCE CATEGORY/"), &packet(PacketId::sources));
  EXPECT_EQ(header_packet("x/OPTIONS/"), nullptr);
  EXPECT_EQ(header_packet("/NOTES/"), nullptr);
  EXPECT_EQ(header_packet(""), nullptr);
}

}  // namespace
}  // namespace cv
