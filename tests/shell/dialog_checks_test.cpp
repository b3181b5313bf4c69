// What the dialogs let through to the saved file, tried from the menus as a
// user would: a value that failed its check never reaches it, the window's
// close button commits nothing, and a Geographic allocation window left
// open follows the Region dialog's rebuilt list.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include "support/gui/full_scenario.h"

namespace cv::test {
namespace {

using Lines = std::vector<std::string>;

// Opens the dialogs by menu keys, types and clicks in them, saves the option file by keys and
// compares packets of the saved text with the starting text or with lines written out here. Each
// test calls start_full() before it opens a dialog, and save_by_keys() returns the text to be
// checked. The Region dialog's OK also rebuilds the allocation and population lists, so the last
// tests use it before, and alongside, the Geographic Allocation window.
Lines lines_in(QListWidget* l) {
  Lines lines;
  // The pointer is tested in the loop condition, so a list that was not found reads as empty.
  for (int i = 0; l && i < l->count(); ++i) lines.push_back(l->item(i)->text().toStdString());
  return lines;
}

// These are rows of the States list counted from 0, not the codes in the saved file: row 4 is
// saved as 06000 and row 42 as 48000.
constexpr int california = 4, texas = 42;

class DialogChecksTest : public FullScenarioTest {
 protected:
  QDialog* options() { return open_by_keys(Qt::Key_S, Qt::Key_O, "Options"); }
  QDialog* period() { return open_by_keys(Qt::Key_S, Qt::Key_P, "Period"); }
  QDialog* region() { return open_by_keys(Qt::Key_S, Qt::Key_R, "Region"); }
  QDialog* geoalloc() { return open_by_keys(Qt::Key_A, Qt::Key_A, "Geographic Allocation"); }
  // Region at level State with the given states added, then OK.
  void region_ok(std::initializer_list<int> states, bool first_opening) {
    QDialog* d = region();
    ASSERT_NE(d, nullptr);
    // The level is chosen on the first opening only; later openings work with the level already
    // committed.
    if (first_opening) press(button(d, "optreg1"));
    for (int row : states) {
      click_line(list(d, "States"), row);
      press(button(d, "AddSel"));
    }
    press(button(d, "Command1"));
    ASSERT_FALSE(d->isVisible());
  }
  std::string original(const std::string& name) const {
    return packet_text(full_option_text(), name);
  }
  // Joins the packet's lines, from its header to /END/, with a newline after each, so that a whole
  // packet compares as one string and a failure prints it readably.
  static std::string packet_text(const std::string& text, const std::string& name) {
    std::string joined;
    for (const auto& l : packet_of(text, name)) joined += l + "\n";
    return joined;
  }
};

// --- A value that failed its check

struct RefusedValue {
  // The object name of the line edit, which also names the test case, then the text typed into it
  // and the full message expected.
  const char* field;
  const char* text;
  const char* message;
};

class RefusedValueTest : public DialogChecksTest,
                         public ::testing::WithParamInterface<RefusedValue> {};

TEST_P(RefusedValueTest, OkStaysRefusedWithTheTypedTextSelectedAndNothingReachesTheFile) {
  start_full();
  QDialog* d = options();
  ASSERT_NE(d, nullptr);
  QLineEdit* f = field(d, GetParam().field);
  type_text(f, GetParam().text);
  // OK is pressed twice on the same text, because a check that ran only when the text changed
  // would let the second one through. Two messages in all means that each OK reported exactly
  // once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    press(button(d, "Command1"));
    ASSERT_TRUE(d->isVisible()) << "OK number " << attempt + 1 << " closed the dialog";
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().text, GetParam().message);
    EXPECT_EQ(f->text().toStdString(), GetParam().text);
    EXPECT_EQ(f->selectedText(), f->text());
    EXPECT_EQ(d->focusWidget(), f);
  }
  EXPECT_EQ(host.messages.size(), 2u);
  QTest::keyClick(f, Qt::Key_Escape);
  const std::string saved = save_by_keys();
  EXPECT_EQ(saved.find("****"), std::string::npos);
  EXPECT_EQ(packet_text(saved, "/OPTIONS/"), original("/OPTIONS/"));
  // The Stage II value has a packet of its own, so an unchanged /OPTIONS/ packet would not show
  // that a refused 150 had been saved.
  EXPECT_EQ(packet_text(saved, "/STAGE II/"), "/STAGE II/\nControl Factor     : 0\n/END/\n");
}

// Four values lie outside their range, three above and -50 below the minimum of -40. The last is
// no number at all and gets the other form of the message.
INSTANTIATE_TEST_SUITE_P(
    Options, RefusedValueTest,
    ::testing::Values(
        RefusedValue{"so2gas", "0.9",
                     "Gas Sulfur % must be a number from 0 to 0.5; 0.9 is outside that range."},
        RefusedValue{"pcoxygen", "7",
                     "Oxygen weight % must be a number from 0 to 5; 7 is outside that range."},
        RefusedValue{"Stage2", "150",
                     "Stage II Control % must be a number from 0 to 100; 150 is outside that "
                     "range."},
        RefusedValue{"Mintemp", "-50",
                     "Minimum temp (F) must be a number from -40 to 120; -50 is outside that "
                     "range."},
        RefusedValue{"so2diesel", "****",
                     "Diesel Sulfur % must be a number from 0 to 0.5; \"****\" is not a number."}),
    [](const auto& info) { return std::string(info.param.field); });

TEST_F(DialogChecksTest, ACorrectedValueIsSavedAsTyped) {
  start_full();
  QDialog* d = options();
  ASSERT_NE(d, nullptr);
  QLineEdit* f = field(d, "so2gas");
  // The refused 0.9 stays selected, so the next keys replace it. Without the selection they would
  // be added to it, and the field would not read 0.05.
  type_text(f, "0.9");
  press(button(d, "Command1"));
  ASSERT_TRUE(d->isVisible());
  // The selected text is typed over.
  QTest::keyClicks(f, "0.05");
  press(button(d, "Command1"));
  ASSERT_FALSE(d->isVisible());
  EXPECT_EQ(line_of(save_by_keys(), "/OPTIONS/", "Gas sulfur"), "Gas sulfur %       : 0.05");
}

TEST_F(DialogChecksTest, AYearThatIsNotANumberIsToldSoAndNeverSaved) {
  start_full();
  QDialog* d = period();
  ASSERT_NE(d, nullptr);
  QLineEdit* year = field(d, "Year");
  type_text(year, "20x7");
  press(button(d, "cmdOK"));
  ASSERT_TRUE(d->isVisible());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "20x7 is not a year: enter a year from 1970 to 2050");
  EXPECT_EQ(year->selectedText(), "20x7");
  press(button(d, "cmdOK"));
  ASSERT_TRUE(d->isVisible());
  // Closing after two refusals must leave the year as it was, so the saved line still says 1996.
  d->close();
  EXPECT_EQ(line_of(save_by_keys(), "/PERIOD/", "Year"), "Year of episode    : 1996");
}

// --- The close button is Cancel

TEST_F(DialogChecksTest, CloseButtonCommitsNoUncheckedValue) {
  start_full();
  QDialog* o = options();
  ASSERT_NE(o, nullptr);
  // The minimum of 90 is above the maximum of 40, a pair that no OK has checked in this test.
  type_text(field(o, "Mintemp"), "90");
  type_text(field(o, "Maxtemp"), "40");
  o->close();
  ASSERT_FALSE(o->isVisible());
  QDialog* p = period();
  ASSERT_NE(p, nullptr);
  type_text(field(p, "Year"), "20x7");
  p->close();
  // Texas is committed by OK first, so the removal that follows is the only uncommitted change and
  // the saved packet must still name Texas.
  region_ok({texas}, true);
  QDialog* r = region();
  ASSERT_NE(r, nullptr);
  click_line(list(r, "Regselect"), 0);
  press(button(r, "Delsel"));
  ASSERT_EQ(list(r, "Regselect")->count(), 0);
  r->close();

  const std::string saved = save_by_keys();
  EXPECT_EQ(packet_text(saved, "/OPTIONS/"), original("/OPTIONS/"));
  EXPECT_EQ(packet_text(saved, "/PERIOD/"), original("/PERIOD/"));
  EXPECT_EQ(packet_of(saved, "/REGION/"), (Lines{"/REGION/", "Region Level       : STATE",
                                                 "Texas              : 48000", "/END/"}));
  // No message at all shows that closing does not run the checks either; 20x7 would have been
  // reported.
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

// --- Cancel in Geographic allocation after the Region dialog's OK

TEST_F(DialogChecksTest, AllocationCancelAfterARegionChangeKeepsThePacketsAgreeing) {
  start_full();
  region_ok({texas, california}, true);
  save_by_keys();
  // Texas removed: the allocation and population lists are rebuilt.
  QDialog* r = region();
  ASSERT_NE(r, nullptr);
  // Row 0 is Texas because the chosen states stand in the order they were added, not in the order
  // of the States list.
  click_line(list(r, "Regselect"), 0);
  press(button(r, "Delsel"));
  press(button(r, "Command1"));
  QDialog* g = geoalloc();
  ASSERT_NE(g, nullptr);
  // Cancel must not bring back a list from before the rebuild. The region, allocation and
  // population packets would then name different states.
  QTest::keyClick(g, Qt::Key_Escape);
  ASSERT_FALSE(g->isVisible());

  const std::string saved = save_by_keys();
  EXPECT_EQ(packet_of(saved, "/REGION/"), (Lines{"/REGION/", "Region Level       : STATE",
                                                 "California         : 06000", "/END/"}));
  EXPECT_EQ(
      packet_of(saved, "/ALLOC FILES/"),
      (Lines{"/ALLOC FILES/", "Contruction empl.  :" + data("ALLOCATE/ca_const.alo"), "/END/"}));
  EXPECT_EQ(packet_of(saved, "/POP FILES/"),
            (Lines{"/POP FILES/", "Population File    : " + data("POP/CA.pop"), "/END/"}));
}

// --- A Geographic allocation window left open while Region's OK rebuilds

TEST_F(DialogChecksTest, AnOpenAllocationWindowShowsTheRebuiltListAndDeletesWhatItShows) {
  start_full();
  region_ok({texas}, true);
  QDialog* g = geoalloc();
  ASSERT_NE(g, nullptr);
  QListWidget* lines = list(g, "lstalloc");
  ASSERT_EQ(lines_in(lines), (Lines{data("ALLOCATE/tx_const.alo"), data("ALLOCATE/tx_pop.alo")}));
  // The second of two lines is selected on purpose: the rebuilt list has only one, so a row number
  // or path kept from here would point at nothing shown.
  click_line(lines, 1);
  ASSERT_EQ(field(g, "SelEdit")->text().toStdString(), data("ALLOCATE/tx_pop.alo"));

  // Texas out, California in, while the allocation window stays open.
  QDialog* r = region();
  ASSERT_NE(r, nullptr);
  click_line(list(r, "Regselect"), 0);
  press(button(r, "Delsel"));
  click_line(list(r, "States"), california);
  press(button(r, "AddSel"));
  press(button(r, "Command1"));
  ASSERT_TRUE(g->isVisible());

  // The open window must follow the rebuild at once, with its selection and edit field cleared
  // along with the old lines.
  ASSERT_EQ(lines_in(lines), Lines{data("ALLOCATE/ca_const.alo")});
  EXPECT_EQ(lines->currentRow(), -1);
  EXPECT_TRUE(field(g, "SelEdit")->text().isEmpty());
  // Replace has no line to act on; Delete removes the line shown.
  press(button(g, "Command1"));
  EXPECT_EQ(lines_in(lines), Lines{data("ALLOCATE/ca_const.alo")});
  click_line(lines, 0);
  press(button(g, "cmdAddDel1"));
  EXPECT_TRUE(lines_in(lines).empty());
  press(button(g, "cmdfin0"));
  ASSERT_FALSE(g->isVisible());
  // An emptied list still saves the packet's header and /END/.
  EXPECT_EQ(packet_of(save_by_keys(), "/ALLOC FILES/"), (Lines{"/ALLOC FILES/", "/END/"}));
}

TEST_F(DialogChecksTest, AllocationCancelAfterTheRebuildKeepsTheRebuiltList) {
  start_full();
  // The window is opened before the region is set, so its Cancel meets a list that was rebuilt
  // after the opening. The saved packet must hold both Texas files, not the list as it stood when
  // the window came up.
  QDialog* g = geoalloc();
  ASSERT_NE(g, nullptr);
  region_ok({texas}, true);
  ASSERT_TRUE(g->isVisible());
  press(button(g, "cmdfin1"));
  EXPECT_EQ(packet_of(save_by_keys(), "/ALLOC FILES/"),
            (Lines{"/ALLOC FILES/", "Contruction empl.  :" + data("ALLOCATE/tx_const.alo"),
                   "Census population  :" + data("ALLOCATE/tx_pop.alo"), "/END/"}));
}

}  // namespace
}  // namespace cv::test
