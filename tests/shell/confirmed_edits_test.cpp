// A confirmed edit is never lost: every dialog, opened from its menu by its
// keys, is walked through OK, a reopening with another edit, Cancel (or
// Escape, or the window's close button) and File > Save, and the saved file
// holds the packet as the OK left it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <functional>

#include "support/gui/full_scenario.h"

namespace cv::test {
namespace {

using Lines = std::vector<std::string>;

// Deletes the first line of a list with the dialog's delete button.
void delete_first(QDialog* d, const char* list_name, const char* del) {
  // Both steps depend on the first row being selected when the button is pressed. A second call on
  // the same dialog deletes what was the second row, so the edits that use this function can
  // ignore the round and still differ.
  click_line(list(d, list_name), 0);
  press(button(d, del));
}

// Sorts only the lines between the header and /END/, for packets whose body may come in any order.
// A packet of two lines or fewer has no body to sort and comes back unchanged; without the size
// test an empty one would form iterators outside the vector.
Lines sorted_body(Lines packet) {
  if (packet.size() > 2) std::sort(packet.begin() + 1, packet.end() - 1);
  return packet;
}

// One dialog: how it is opened, its OK and Cancel buttons, the edit of each
// round (0: confirmed with OK, 1: thrown away) and what the saved file must
// hold.
struct Walk {
  const char* name;
  Qt::Key menu, item;
  const char* caption;
  const char* ok;
  const char* cancel;
  // Runs twice on the same dialog. Round 1 must leave something other than round 0 did, or a
  // cancelled edit that slipped through would look the same in the saved file.
  std::function<void(const FullScenarioTest&, QDialog*, int round)> edit;
  // Sees only the text of the saved file. The fixture is passed for data(), which builds the paths
  // that the expected lines hold.
  std::function<void(const FullScenarioTest&, const std::string& saved)> check;
};

// The order matters: walk_name uses the numeric value as an index into its table of names.
enum class Leave { CancelButton, Escape, CloseButton };

// The parameter is an index into walks() and the way the second round is left.
class ConfirmedEditTest : public FullScenarioTest,
                          public ::testing::WithParamInterface<std::tuple<int, Leave>> {
 public:
  // Static because walk_name needs the table without a fixture object.
  static const std::vector<Walk>& walks();
};

// The table is built on the first call and lives until the program ends, so references into it
// stay valid.
const std::vector<Walk>& ConfirmedEditTest::walks() {
  using T = const FullScenarioTest;
  static const std::vector<Walk> all = {
      {"Options", Qt::Key_S, Qt::Key_O, "Options", "Command1", "Command2",
       [](T&, QDialog* d, int round) {
         type_text(field(d, "Titleone"), round == 0 ? "Confirmed title" : "Cancelled title");
       },
       [](T&, const std::string& saved) {
         EXPECT_EQ(line_of(saved, "/OPTIONS/", "Title 1"), "Title 1            : Confirmed title");
       }},
      {"Period", Qt::Key_S, Qt::Key_P, "Period", "cmdOK", "cmdCancel",
       [](T&, QDialog* d, int round) {
         // The two rounds differ in the period type and the year, and the whole packet is
         // compared, so a trace of either cancelled value fails the check.
         press(button(d, round == 0 ? "thePeriod1" : "thePeriod2"));
         type_text(field(d, "Year"), round == 0 ? "2001" : "2002");
       },
       [](T&, const std::string& saved) {
         EXPECT_EQ(packet_of(saved, "/PERIOD/"),
                   (Lines{"/PERIOD/", "Period type        : Monthly",
                          "Summation type     : Typical day", "Year of episode    : 2001",
                          "Season of year     : ", "Month of year      : June",
                          "Weekday or weekend : Weekday", "/END/"}));
       }},
      {"Region", Qt::Key_S, Qt::Key_R, "Region", "Command1", "Command2",
       [](T&, QDialog* d, int round) {
         // The level is chosen only in round 0. Round 1 adds its state under whatever level the
         // reopened dialog shows.
         if (round == 0) press(button(d, "optreg1"));
         // Rows count from 0, so these numbers hold only while the list keeps its order.
         click_line(list(d, "States"), round == 0 ? 42 : 4);  // Texas, California
         press(button(d, "AddSel"));
       },
       [](T& t, const std::string& saved) {
         EXPECT_EQ(packet_of(saved, "/REGION/"), (Lines{"/REGION/", "Region Level       : STATE",
                                                        "Texas              : 48000", "/END/"}));
         // Confirming a region also changes the allocation files: the same scenario holds
         // us_pop.alo in the GeographicAllocation walk, but the Texas files here.
         EXPECT_EQ(sorted_body(packet_of(saved, "/ALLOC FILES/")),
                   (Lines{"/ALLOC FILES/", "Census population  :" + t.data("ALLOCATE/tx_pop.alo"),
                          "Contruction empl.  :" + t.data("ALLOCATE/tx_const.alo"), "/END/"}));
         // Lines are compared letter by letter. This one has "File" and a blank after the colon,
         // while the EquipPopulation walk expects "file" and no blank.
         EXPECT_EQ(packet_of(saved, "/POP FILES/"),
                   (Lines{"/POP FILES/", "Population File    : " + t.data("POP/TX.pop"), "/END/"}));
       }},
      {"Sources", Qt::Key_S, Qt::Key_S, "Sources", "Command1", "Command2",
       [](T&, QDialog* d, int) { delete_first(d, "Selected", "RemSel"); },
       [](T&, const std::string& saved) {
         // One category is left after the confirmed deletion. If the cancelled one counted too,
         // this line would be missing.
         EXPECT_EQ(packet_of(saved, "/SOURCE CATEGORY/"),
                   (Lines{"/SOURCE CATEGORY/", "                   :2270002006", "/END/"}));
       }},
      {"GeographicAllocation", Qt::Key_A, Qt::Key_A, "Geographic Allocation", "cmdfin0", "cmdfin1",
       [](T&, QDialog* d, int) { delete_first(d, "lstalloc", "cmdAddDel1"); },
       [](T& t, const std::string& saved) {
         EXPECT_EQ(packet_of(saved, "/ALLOC FILES/"),
                   (Lines{"/ALLOC FILES/", "Census population  :" + t.data("ALLOCATE/us_pop.alo"),
                          "/END/"}));
       }},
      {"TemporalAllocation", Qt::Key_A, Qt::Key_T, "Temporal Allocation", "CmdLeave1", "CmdLeave0",
       [](T& t, QDialog* d, int round) {
         type_text(field(d, "txtSeason"),
                   t.data(round == 0 ? "season/season2.dat" : "season/season3.dat"));
       },
       [](T& t, const std::string& saved) {
         // Only this line of the packet is compared, so the walk says nothing about the other run
         // files.
         EXPECT_EQ(line_of(saved, "/RUNFILES/", "SEASONALITY"),
                   "SEASONALITY        : " + t.data("season/season2.dat"));
       }},
      {"Growth", Qt::Key_A, Qt::Key_G, "Growth", "CmdLeave1", "CmdLeave0",
       [](T&, QDialog* d, int) { delete_first(d, "lstGrow", "CmdDel"); },
       [](T& t, const std::string& saved) {
         EXPECT_EQ(
             packet_of(saved, "/GROWTH FILES/"),
             (Lines{"/GROWTH FILES/", "Growth FILE        : " + t.data("growth/b.grw"), "/END/"}));
       }},
      {"EquipPopulation", Qt::Key_A, Qt::Key_E, "Equipment Population", "CmdLeave1", "CmdLeave0",
       [](T&, QDialog* d, int) { delete_first(d, "lstEquip", "CmdDel"); },
       [](T& t, const std::string& saved) {
         EXPECT_EQ(packet_of(saved, "/POP FILES/"),
                   (Lines{"/POP FILES/", "Population file    :" + t.data("POP/TX.pop"), "/END/"}));
       }},
      {"PhaseIn", Qt::Key_A, Qt::Key_P, "Phase In", "CmdLeave1", "CmdLeave0",
       [](T& t, QDialog* d, int round) {
         type_text(field(d, "txtTech"), t.data(round == 0 ? "tech/tech2.dat" : "tech/tech3.dat"));
       },
       [](T& t, const std::string& saved) {
         EXPECT_EQ(line_of(saved, "/RUNFILES/", "TECHNOLOGY"),
                   "TECHNOLOGY         : " + t.data("tech/tech2.dat"));
       }},
      {"EmissionFactors", Qt::Key_A, Qt::Key_F, "EmissionFactors", "CmdLeave1", "CmdLeave0",
       [](T& t, QDialog* d, int round) {
         type_text(field(d, "df_emfac1"), t.data(round == 0 ? "emsfac/co.emf" : "emsfac/co2.emf"));
       },
       [](T& t, const std::string& saved) {
         // The edit types only the CO file. The THC line must come through both rounds untouched.
         EXPECT_EQ(packet_of(saved, "/EMFAC FILES/"),
                   (Lines{"/EMFAC FILES/", "THC exhaust        : " + t.data("emsfac/thc.emf"),
                          "CO exhaust         : " + t.data("emsfac/co.emf"), "/END/"}));
       }},
      {"DeteriorationFactors", Qt::Key_A, Qt::Key_D, "Deterioration Factors", "CmdLeave1",
       "CmdLeave0",
       [](T& t, QDialog* d, int round) {
         type_text(field(d, "df_emfac1"), t.data(round == 0 ? "detfac/co.det" : "detfac/co2.det"));
       },
       [](T& t, const std::string& saved) {
         EXPECT_EQ(packet_of(saved, "/DETERIORATE FILES/"),
                   (Lines{"/DETERIORATE FILES/", "THC exhaust        : " + t.data("detfac/thc.det"),
                          "CO exhaust         : " + t.data("detfac/co.det"), "/END/"}));
       }},
      {"Activity", Qt::Key_A, Qt::Key_C, "Activity", "CmdLeave1", "CmdLeave0",
       [](T& t, QDialog* d, int round) {
         // The Phase In dialog has a field of the same name; the lookup starts from d, so the two
         // don't clash.
         type_text(field(d, "txtTech"), t.data(round == 0 ? "activ/act2.dat" : "activ/act3.dat"));
       },
       [](T& t, const std::string& saved) {
         EXPECT_EQ(line_of(saved, "/RUNFILES/", "ACTIVITY"),
                   "ACTIVITY           : " + t.data("activ/act2.dat"));
       }},
      {"OptionalOutput", Qt::Key_A, Qt::Key_O, "Optional Output", "CmdLeave1", "CmdLeave0",
       [](T& t, QDialog* d, int round) {
         type_text(field(d, "txtqsf"), t.data(round == 0 ? "out.qsf" : "out2.qsf"));
       },
       [](T& t, const std::string& saved) {
         EXPECT_EQ(line_of(saved, "/RUNFILES/", "QSF3 AMS"),
                   "QSF3 AMS           : " + t.data("out.qsf"));
       }},
  };
  return all;
}

// The save comes after the cancelled round, so one file shows both that the OK was kept and that
// the later edit was dropped.
TEST_P(ConfirmedEditTest, OkThenACancelledReopeningThenSaveKeepsTheConfirmedEdit) {
  const Walk& walk = walks()[static_cast<size_t>(std::get<0>(GetParam()))];
  const Leave leave = std::get<1>(GetParam());
  start_full();

  QDialog* d = open_by_keys(walk.menu, walk.item, walk.caption);
  ASSERT_NE(d, nullptr);
  walk.edit(*this, d, 0);
  press(button(d, walk.ok));
  // A dialog that refuses its OK stays open. The last message is then printed as the reason, and
  // the empty test keeps back() off an empty list.
  ASSERT_FALSE(d->isVisible()) << (host.messages.empty() ? "" : host.messages.back().text);

  // The same dialog object must come back. Its widgets therefore outlive the OK, and the second
  // round works on a used dialog, not a new one.
  ASSERT_EQ(open_by_keys(walk.menu, walk.item, walk.caption), d);
  walk.edit(*this, d, 1);
  switch (leave) {
    case Leave::CancelButton: press(button(d, walk.cancel)); break;
    case Leave::Escape:
      // The key goes to the widget with the focus, as a real key press would, and to the dialog
      // itself when nothing has the focus.
      QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
      break;
    // QWidget::close() sends the close event that the window's own button would cause.
    case Leave::CloseButton: d->close(); break;
  }
  ASSERT_FALSE(d->isVisible());

  const std::string saved = save_by_keys();
  walk.check(*this, saved);
  // This packet belongs to no dialog and must be saved unchanged, line ends included.
  EXPECT_NE(saved.find("/MY OWN PACKET/\r\nkept as it is\r\n/END/\r\n"), std::string::npos);
  // rfind with position 0 tests the start of the text only: "Error: Cannot save file" fails here,
  // while a message with the word further on passes.
  for (const RecordedMessage& m : host.messages)
    EXPECT_EQ(m.text.rfind("Error", 0), std::string::npos) << m.text;
}

// Gives names such as Options_Cancel. GoogleTest accepts only letters, digits and underscores here
// and needs each name to be unique, so Walk::name must hold no blanks.
std::string walk_name(const ::testing::TestParamInfo<std::tuple<int, Leave>>& info) {
  static const char* const leaves[] = {"Cancel", "Escape", "CloseButton"};
  return std::string(
             ConfirmedEditTest::walks()[static_cast<size_t>(std::get<0>(info.param))].name) +
         "_" + leaves[static_cast<int>(std::get<1>(info.param))];
}

// The end of the range is excluded: 0 to 12 covers the 13 walks, which makes 39 tests with three
// ways to leave. A walk added to the table runs only when the end is raised too, and an end beyond
// the table would read past it.
INSTANTIATE_TEST_SUITE_P(EveryDialog, ConfirmedEditTest,
                         ::testing::Combine(::testing::Range(0, 13),
                                            ::testing::Values(Leave::CancelButton, Leave::Escape,
                                                              Leave::CloseButton)),
                         walk_name);

}  // namespace
}  // namespace cv::test
