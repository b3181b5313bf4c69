// The packet table against the format: every packet of an option file is on
// it once, the reader finds each one under its name, and a save writes each
// one under the name it was read by.
#include "state/packets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "state/option_files.h"
#include "state/option_reader.h"
#include "state/option_writer.h"
#include "state/region_rules.h"
#include "state/test_files.h"
#include "support/fake_reports_db.h"
#include "support/fake_shell.h"
#include "support/recording_host.h"

namespace cv {
namespace {

using test::OptionFile;
using test::ScratchDir;

// The packets as option files name them, in the order the reader checks
// the mandatory ones; each with whether a file must have it and whether
// the Diagnostic window lists it.
struct Expected {
  const char* name;
  bool mandatory;
  bool in_diagnostic;
};
const Expected format_packets[] = {
    {"/REGION/", true, true},        {"/ALLOC FILES/", true, true},
    {"/EMFAC FILES/", true, true},   {"/DETERIORATE FILES/", false, true},
    {"/GROWTH FILES/", false, true}, {"/POP FILES/", true, true},
    {"/OPTIONS/", true, false},      {"/PERIOD/", true, true},
    {"/RUNFILES/", true, true},      {"/SOURCE CATEGORY/", false, true},
    {"/STAGE II/", false, false},
};

TEST(PacketTable, HoldsEveryPacketOfTheFormatOnceWithItsRules) {
  ASSERT_EQ(packets.size(), std::size(format_packets));
  for (size_t i = 0; i < packets.size(); ++i) {
    SCOPED_TRACE(format_packets[i].name);
    EXPECT_STREQ(packets[i].name, format_packets[i].name);
    EXPECT_EQ(packets[i].mandatory, format_packets[i].mandatory);
    EXPECT_EQ(packets[i].in_diagnostic, format_packets[i].in_diagnostic);
    EXPECT_EQ(&packet(packets[i].id), &packets[i]);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(packets[i].found, packets[j].found);
  }
}

TEST(PacketTable, AHeaderOpensThePacketItBeginsWith) {
  EXPECT_EQ(packet_opened_by("/OPTIONS/ WRITTEN BY HAND"), &packet(PacketId::options));
  EXPECT_EQ(packet_opened_by("/STAGE II/"), &packet(PacketId::stage2));
  EXPECT_EQ(packet_opened_by("/END/"), nullptr);
  EXPECT_EQ(packet_opened_by("/STAGE I/"), nullptr);
  EXPECT_EQ(packet_opened_by("OPTIONS/"), nullptr);
}

// A file with every packet of the table.
OptionFile every_packet() {
  return OptionFile().set("/DETERIORATE FILES/", {"CO exhaust         : detfac/DetCo.det"});
}
std::string every_packet_file() {
  return every_packet().text();
}

// The lines of a file that are, as a whole, the name of a packet of the
// table.
std::vector<std::string> packet_headers(const std::string& text) {
  std::vector<std::string> headers;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (const Packet& p : packets)
      if (line == p.name) headers.push_back(line);
  }
  return headers;
}

class PacketRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    s.model_dir = "/model";
    load_state_table(s);
    test::program_lookups(db);
  }
  void read(const std::string& file, const std::string& text) {
    test::write_file(dir.file(file), text);
    s.opt_dir = dir.path();
    s.opt_file = file;
    read_option_file(sv);
  }
  std::string save(const std::string& file) {
    s.out_opt_dir = dir.path();
    s.out_opt_file = file;
    EXPECT_TRUE(write_option_file(s, host));
    return test::read_file(dir.file(file));
  }

  ScratchDir dir;
  Scenario s;
  test::RecordingHost host;
  test::FakeReportsDb db;
  test::FakeShell shell;
  Services sv{s, host, db, shell};
};

TEST_F(PacketRoundTrip, TheReaderFindsEveryPacketOfAFileThatHasThemAll) {
  read("all.opt", every_packet_file());
  EXPECT_TRUE(host.messages.empty()) << host.message_texts().front();
  for (const Packet& p : packets) EXPECT_TRUE(s.*p.found) << p.name;
}

TEST_F(PacketRoundTrip, EachPacketIsFoundUnderItsOwnNameOnly) {
  for (const Packet& missing : packets) {
    SCOPED_TRACE(missing.name);
    read("less.opt", every_packet().remove(missing.name).text());
    for (const Packet& p : packets) EXPECT_EQ(s.*p.found, &p != &missing) << p.name;
  }
}

TEST_F(PacketRoundTrip, ASaveWritesEveryPacketUnderTheNameItWasReadBy) {
  read("all.opt", every_packet_file());
  std::vector<std::string> read_headers = packet_headers(every_packet_file());
  ASSERT_EQ(read_headers.size(), packets.size());

  // Copied as they stand, then every one rewritten from the scenario.
  EXPECT_EQ(packet_headers(save("copied.opt")), read_headers);
  for (const Packet& p : packets)
    if (p.changed) s.*p.changed = true;
  std::string rewritten = save("rewritten.opt");
  EXPECT_EQ(packet_headers(rewritten), read_headers);

  read("rewritten.opt", rewritten);
  for (const Packet& p : packets) EXPECT_TRUE(s.*p.found) << p.name;
}

TEST_F(PacketRoundTrip, PacketsAddedAtTheEndCarryTheirNames) {
  read("all.opt", every_packet_file());
  test::write_file(dir.file("bare.opt"), "Written by Calvane interface at 1/2/1997\r\n");
  s.opt_file = "bare.opt";  // the template
  EXPECT_THAT(packet_headers(save("out.opt")),
              ::testing::ElementsAre("/DETERIORATE FILES/", "/SOURCE CATEGORY/", "/STAGE II/"));
}

}  // namespace
}  // namespace cv
