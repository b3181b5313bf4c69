/*
 * Tests the sources dialog on its own against a fake database that answers by query text. A
 * typical test fills the scenario state, opens the dialog, chooses a segment and a fuel, presses
 * one of the two Addsel buttons, then compares the SQL sent, the lists shown and the records in
 * state.sources. State must be set before opening, because the dialog takes its lists and choices
 * from it then. A query with no programmed answer gives an empty result unless the test sets a
 * failure code. Tests of adding also check that the database is closed and the busy count is back
 * at 0, after errors too.
 */
#include "dialogs/scenario/sources.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>

#include "scenario_fixture.h"
#include "state/reports_connection.h"

namespace cv::test {
namespace {

// Positions in dlg.segment, named only where the tests use them by name. Position 13 is a hidden
// button that stands for no segment.
enum Seg { all_segments = 0, construction = 2, lawn = 4, railway = 11, marine = 12 };
// Positions in dlg.FUEL. Positions 3 and 4 are hidden buttons.
enum Fuel { all_fuels = 0, diesel = 1, si = 2 };

const std::vector<std::string> equipment_columns = {"SCC", "EQUIP", "CLASSIFICATION",
                                                    "Engine Type"};

// Must equal the dialog's SQL to the last character, since the fake looks answers up by it. In a
// pattern # is one digit and [!7-8] is one character other than 7 or 8, so ##[!7-8]##02000 matches
// 2265002000 but not 2270002000.
std::string like_query(const std::string& pattern) {
  return "SELECT DISTINCTROW SCC,EQUIP,CLASSIFICATION,[Engine Type] from [EQUIPMENT TYPES] WHERE "
         "SCC LIKE \"" +
         pattern + "\";";
}

// Opens two parentheses, so each marine query has to end with two. It is a plain pointer, so it
// must become a std::string before a literal can be added to it.
const char* const marine_head =
    "Select DISTINCTROW [Equipment Types].SCC,[Equipment Types].EQUIP,[Equipment "
    "Types].CLASSIFICATION,[Equipment Types].[Engine Type] FROM [Equipment Types] WHERE ((";
// The two excluded codes are the totals that the other button asks for by exact code.
const std::string marine_like =
    "[Equipment Types].SCC Like \"2282######\" And [Equipment Types].SCC <> \"2282000000\" And "
    "[Equipment Types].SCC <> \"2282020000\"";

class SourcesTest : public ScenarioTest {
 protected:
  SourcesTest() {
    state.model_dir = "/model";
    // Four rows come back, but the one with code 2270020000 must never reach the list. That lets
    // tests tell rows found from rows added.
    db.on(like_query("##7##02###"), {},
          {equipment_columns,
           {{"2270002000", "All", "Construction", "Diesel"},
            {"2270002003", "Pavers", "Construction", "Diesel"},
            {"2270002006", "Tampers/Rammers", "Construction", "Diesel"},
            {"2270020000", "Odd", "Construction", "Diesel"}}});
    db.on(like_query("##7##02000"), {},
          {equipment_columns, {{"2270002000", "All", "Construction", "Diesel"}}});
  }
  void open() { open_window(dlg); }
  // The order matters: segments and fuels are disabled until srcact[0] is chosen. That click may
  // itself select hidden buttons, which the next two clicks replace.
  void choose_selected(int seg, int fuel) {
    click(dlg.srcact[0]);
    click(dlg.segment[static_cast<size_t>(seg)]);
    click(dlg.FUEL[static_cast<size_t>(fuel)]);
  }
  // Reads the scenario state, not the list widgets, so it shows what an add or remove really
  // changed.
  std::vector<std::string> codes() const {
    std::vector<std::string> c;
    for (const auto& r : state.sources) c.push_back(r.scc);
    return c;
  }
  // Built before the constructor body and before any test sets the state, so the dialog has to
  // read the state when it opens.
  sorces dlg{sv};
};

TEST_F(SourcesTest, OpeningWithAllSources) {
  // A leftover record. With sources_active off the dialog must open on all sources and leave its
  // list empty.
  state.sources = {{"2270002003", "Pavers Construction Diesel"}};
  open();
  EXPECT_TRUE(dlg.srcact[1]->isChecked());
  EXPECT_FALSE(dlg.Selected->isEnabled());
  EXPECT_FALSE(dlg.segment[0]->isEnabled());
  EXPECT_FALSE(dlg.FUEL[2]->isEnabled());
  EXPECT_FALSE(state.has_sources);
  EXPECT_EQ(dlg.Selected->count(), 0);
  EXPECT_TRUE(dlg.segment[13]->isHidden());
  EXPECT_TRUE(dlg.FUEL[3]->isHidden());
  EXPECT_TRUE(dlg.FUEL[4]->isHidden());
  // -1 means that nothing has been chosen yet.
  EXPECT_EQ(dlg.seg_index, -1);
  EXPECT_EQ(dlg.fuel_index, -1);
  EXPECT_EQ(dlg.windowTitle(), "Sources");
  // Qt shows a doubled ampersand as one; a single one would mark a shortcut key. The log lines
  // carry the doubled form too.
  EXPECT_EQ(dlg.segment[lawn]->text(), "Lawn && Garden");
}

TEST_F(SourcesTest, SegmentCodeFieldIsEmptyAtEachOpening) {
  open();
  choose_selected(marine, all_fuels);
  EXPECT_EQ(text_of(dlg.seg), "22820");
  QTest::mouseClick(dlg.Command1, Qt::LeftButton);
  open();
  EXPECT_EQ(text_of(dlg.seg), "");
  // No click on srcact[0] is needed this time, because OK kept the choice of selected sources.
  click(dlg.segment[construction]);
  EXPECT_EQ(text_of(dlg.seg), "02000");
}

TEST_F(SourcesTest, AddedLinesAreScrolledIntoView) {
  // Sixty lines overflow the list, so the new ones start out of sight. The codes run from
  // 2260000000 to 2260000059.
  for (int i = 0; i < 60; ++i) {
    char scc[16];
    std::snprintf(scc, sizeof scc, "22600%05d", i);
    state.sources.push_back({scc, "Listed before " + std::to_string(i)});
  }
  state.sources_active = true;
  open();
  // Puts the view at the top, so the last line can be visible only if adding scrolls to it.
  dlg.Selected->scrollToTop();
  choose_selected(construction, diesel);
  QTest::mouseClick(dlg.Addsel[1], Qt::LeftButton);
  // 60 lines were there and 3 of the 4 returned rows are added.
  ASSERT_EQ(dlg.Selected->count(), 63);
  for (QListWidget* list : {dlg.Selected, dlg.CodeDesc}) {
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    EXPECT_TRUE(list->viewport()->rect().intersects(last)) << list->objectName().toStdString();
  }
}

TEST_F(SourcesTest, OpeningWithSelectedSourcesListsThem) {
  state.sources_active = true;
  state.sources = {{"2270002003", "Pavers Construction Diesel"},
                   {"2265004010", "Lawn Mowers Lawn 4-Stroke"}};
  open();
  EXPECT_TRUE(dlg.srcact[0]->isChecked());
  EXPECT_TRUE(state.has_sources);
  // The hidden buttons are checked, so no visible segment or fuel looks chosen. The index still
  // stays at -1, so an add in this condition is refused.
  EXPECT_TRUE(dlg.segment[13]->isChecked());
  EXPECT_TRUE(dlg.FUEL[3]->isChecked());
  EXPECT_EQ(lines_of(dlg.Selected),
            (std::vector<std::string>{"Pavers Construction Diesel", "Lawn Mowers Lawn 4-Stroke"}));
  // The three lists run in step: description, code, and both joined by a space.
  EXPECT_EQ(lines_of(dlg.lstcodes), (std::vector<std::string>{"2270002003", "2265004010"}));
  EXPECT_EQ(lines_of(dlg.CodeDesc)[0], "2270002003 Pavers Construction Diesel");
  EXPECT_EQ(dlg.seg_index, -1);
}

TEST_F(SourcesTest, AddEquipmentSkipsTotalsAndDuplicates) {
  open();
  choose_selected(construction, diesel);
  EXPECT_EQ(text_of(dlg.seg), "02000");
  // Addsel[0] asks for the segment's total code, Addsel[1] for the single equipment codes.
  click(dlg.Addsel[0]);
  EXPECT_EQ(db.queries.back().sql, like_query("##7##02000"));
  EXPECT_EQ(codes(), std::vector<std::string>{"2270002000"});
  click(dlg.Addsel[1]);
  EXPECT_EQ(db.queries.back().sql, like_query("##7##02###"));
  // The second query returns 2270002000 again, but it is already listed and is not added twice.
  EXPECT_EQ(codes(), (std::vector<std::string>{"2270002000", "2270002003", "2270002006"}));
  EXPECT_EQ(lines_of(dlg.Selected)[1], "Pavers Construction Diesel");
  EXPECT_EQ(lines_of(dlg.CodeDesc)[2], "2270002006 Tampers/Rammers Construction Diesel");
  EXPECT_TRUE(state.sources_changed);
  EXPECT_TRUE(state.sources_active);
  EXPECT_EQ(host.busy_depth, 0);
  EXPECT_EQ(db.opens, 2);
  EXPECT_EQ(db.closes, 2);
  EXPECT_TRUE(logged("Now print SQL"));
  EXPECT_TRUE(logged("Tried open recordset"));
  EXPECT_TRUE(logged("Addsel "));
  EXPECT_TRUE(logged("?????"));
  EXPECT_TRUE(logged("\t2270002003\tPavers"));
  // Counts the rows returned, not the rows added: 4 came back and 2 were new.
  EXPECT_TRUE(logged("Found 4 "));
}

TEST_F(SourcesTest, AddWritesItsLogLinesInOrder) {
  open();
  choose_selected(construction, diesel);
  click(dlg.Addsel[1]);
  const std::vector<std::string>& lines = host.log_lines();
  // Starts at the first line of the add, so anything logged earlier does not matter. The row with
  // code 2270020000 leaves no line, though the final count includes it.
  const auto from = std::find(lines.begin(), lines.end(), "Now print SQL");
  ASSERT_NE(from, lines.end());
  EXPECT_EQ(std::vector<std::string>(from, lines.end()),
            (std::vector<std::string>{"Now print SQL", like_query("##7##02###"),
                                      "Tried open recordset", "Addsel ", "?????",
                                      "\t2270002000\tAll", "?????", "\t2270002003\tPavers", "?????",
                                      "\t2270002006\tTampers/Rammers", "Found 4 "}));
}

TEST_F(SourcesTest, AnEmptyResultLogsTheChoiceAndBeeps) {
  open();
  choose_selected(lawn, si);
  click(dlg.Addsel[0]);
  const std::vector<std::string>& lines = host.log_lines();
  ASSERT_GE(lines.size(), 3u);
  // Only the last three lines are compared, as the SQL text is logged before them.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"Tried open recordset", "Lawn && Garden SI", "None found "}));
  EXPECT_EQ(host.beeps, 1);
  EXPECT_TRUE(state.sources.empty());
  EXPECT_FALSE(db.is_open());
  EXPECT_EQ(host.busy_depth, 0);
}

struct QueryCase {
  // The index tells which Addsel button is pressed.
  int seg, fuel, index;
  std::string sql;
};

class SourcesQueryTest : public SourcesTest, public ::testing::WithParamInterface<QueryCase> {};

// No answer is programmed for these queries, so each case sends one query, finds nothing and beeps
// once, without a message.
TEST_P(SourcesQueryTest, SegmentAndFuelGiveTheQuery) {
  open();
  choose_selected(GetParam().seg, GetParam().fuel);
  click(dlg.Addsel[static_cast<size_t>(GetParam().index)]);
  ASSERT_EQ(db.queries.size(), 1u);
  EXPECT_EQ(db.queries[0].sql, GetParam().sql);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(host.beeps, 1);  // nothing programmed for it: an empty result
  EXPECT_TRUE(logged("None found "));
}

// The pattern [!8] leaves out codes with 8 as third digit, such as 2285000000, so the queries for
// all segments add the railway and marine codes with OR. Some pairs do not follow the button:
// railway with SI gives one pattern for both, and marine with SI gives the full list even for
// index 0.
INSTANTIATE_TEST_SUITE_P(
    Queries, SourcesQueryTest,
    ::testing::Values(
        QueryCase{construction, si, 0, like_query("##[!7-8]##02000")},
        QueryCase{lawn, si, 1, like_query("##[!7-8]##04###")},
        QueryCase{10, all_fuels, 1, like_query("##[!8]##1####")},
        QueryCase{all_segments, all_fuels, 0,
                  "SELECT DISTINCTROW SCC,EQUIP,CLASSIFICATION,[Engine Type] from [EQUIPMENT "
                  "TYPES] WHERE SCC LIKE \"##[!8]##00000\" OR SCC LIKE \"2285000000\" OR SCC LIKE "
                  "\"2282000000\";"},
        QueryCase{all_segments, diesel, 1,
                  "SELECT DISTINCTROW SCC,EQUIP,CLASSIFICATION,[Engine Type] from [EQUIPMENT "
                  "TYPES] WHERE SCC LIKE \"##7#######\" OR SCC LIKE \"2285002015\" OR SCC LIKE "
                  "\"2282020000\";"},
        QueryCase{railway, si, 0, like_query("228500[3-8]015")},
        QueryCase{railway, si, 1, like_query("228500[3-8]015")},
        QueryCase{railway, all_fuels, 1, like_query("22850#####")},
        QueryCase{marine, all_fuels, 0,
                  std::string(marine_head) + "[Equipment Types].SCC=\"2282000000\"));"},
        QueryCase{marine, diesel, 0,
                  std::string(marine_head) + "[Equipment Types].SCC=\"2282020000\"));"},
        QueryCase{marine, all_fuels, 1, marine_head + marine_like + "));"},
        QueryCase{
            marine, diesel, 1,
            marine_head + marine_like + " And [Equipment Types].[Engine Type] = \"Diesel\"));"},
        QueryCase{
            marine, si, 0,
            marine_head + marine_like + " And [Equipment Types].[Engine Type] <> \"Diesel\"));"}));

TEST_F(SourcesTest, AllSegmentsLogsTheSelectors) {
  open();
  choose_selected(all_segments, si);
  click(dlg.Addsel[0]);
  // This selector covers 2285003015 to 2285008015 and so leaves out the diesel code 2285002015.
  EXPECT_TRUE(logged("selector1 <228500[3-8]015>"));
  EXPECT_TRUE(logged("selector2 <22820[0-1][0-5]0##>"));
  EXPECT_TRUE(logged("All Segments SI"));
}

TEST_F(SourcesTest, AddNeedsASegmentAndAFuel) {
  // With this set the buttons are enabled at opening, and no click on srcact[0] selects a hidden
  // fuel first.
  state.sources_active = true;
  open();
  click(dlg.Addsel[0]);
  click(dlg.segment[construction]);
  click(dlg.Addsel[1]);
  // The segment is checked before the fuel, so the first click reports only the segment although
  // both are unset.
  EXPECT_EQ(messages(), (std::vector<std::string>{"No Equipment selected", "No Fuel Selected"}));
  EXPECT_TRUE(db.queries.empty());
}

TEST_F(SourcesTest, HiddenButtonsGiveAnEmptyPatternAndTheEmptyMarineQueryFails) {
  open();
  click(dlg.srcact[0]);  // selects the hidden fuel
  // Index 3 is not -1, so the check for an unset fuel passes and a query is sent with an empty
  // pattern.
  EXPECT_EQ(dlg.fuel_index, 3);
  click(dlg.segment[construction]);
  click(dlg.Addsel[0]);
  ASSERT_EQ(db.queries.size(), 1u);
  EXPECT_EQ(db.queries[0].sql, like_query(""));
  EXPECT_EQ(host.beeps, 1);
  // Back and forth: now the hidden segment is chosen as well.
  click(dlg.srcact[1]);
  click(dlg.srcact[0]);
  EXPECT_EQ(dlg.seg_index, 13);
  click(dlg.Addsel[1]);
  ASSERT_EQ(db.queries.size(), 2u);
  EXPECT_EQ(db.queries[1].sql, like_query(""));
  click(dlg.segment[marine]);
  click(dlg.Addsel[1]);
  // Marine with the hidden fuel gives no SQL at all. The call fails and the count of queries stays
  // at 2.
  EXPECT_EQ(db.queries.size(), 2u);
  ASSERT_EQ(messages().size(), 1u);
  // Only the start of the message is compared. The dialog must stay open after the failure, with
  // the database closed.
  EXPECT_EQ(messages()[0].rfind("Addsel Error Invalid SQL statement", 0), 0u) << messages()[0];
  EXPECT_EQ(host.messages[0].title, state.app_title);
  EXPECT_FALSE(db.is_open());
  EXPECT_EQ(host.busy_depth, 0);
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(SourcesTest, DatabaseFaultDuringAdd) {
  // Makes every query without a programmed answer fail with this code instead of returning no
  // rows.
  db.unknown_query_failure = 3075;
  open();
  choose_selected(lawn, diesel);
  click(dlg.Addsel[0]);
  EXPECT_EQ(messages(), std::vector<std::string>{"Addsel Error Syntax error in query."});
  EXPECT_EQ(host.busy_depth, 0);
}

TEST_F(SourcesTest, RemoveSelectionByButtonAndKeys) {
  open();
  choose_selected(construction, diesel);
  click(dlg.Addsel[1]);
  ASSERT_EQ(dlg.Selected->count(), 3);
  click_line(dlg.Selected, 0);
  // Row 0 of one list and row 2 of another are removed together, which leaves only row 1,
  // 2270002003.
  click_line(dlg.lstcodes, 2);  // a line selected in another list goes as well
  click(dlg.RemSel);
  EXPECT_EQ(codes(), std::vector<std::string>{"2270002003"});
  EXPECT_EQ(lines_of(dlg.CodeDesc),
            std::vector<std::string>{"2270002003 Pavers Construction Diesel"});
  click_line(dlg.Selected, 0);
  QTest::keyClick(dlg.Selected, Qt::Key_Backspace);
  EXPECT_TRUE(state.sources.empty());
  EXPECT_EQ(dlg.lstcodes->count(), 0);
  // The segment and fuel are still chosen, so the same add fills the emptied list with three lines
  // again.
  click(dlg.Addsel[1]);
  click_line(dlg.CodeDesc, 0);
  click_line(dlg.Selected, 1);
  QTest::keyClick(dlg.Selected, Qt::Key_Delete);
  EXPECT_EQ(codes(), std::vector<std::string>{"2270002006"});
}

TEST_F(SourcesTest, RemoveWithoutACurrentLineDoesNothing) {
  state.sources_active = true;
  state.sources = {{"2270002003", "Pavers Construction Diesel"}};
  open();
  click(dlg.RemSel);
  EXPECT_EQ(state.sources.size(), 1u);
  // The change flag is set even though no line was removed.
  EXPECT_TRUE(state.sources_changed);
}

TEST_F(SourcesTest, CancelRestoresTheOpeningList) {
  state.sources_active = true;
  state.sources = {{"2270002003", "Pavers Construction Diesel"}};
  open();
  click(dlg.segment[construction]);
  click(dlg.FUEL[diesel]);
  click(dlg.Addsel[1]);
  click_line(dlg.Selected, 0);
  click(dlg.RemSel);
  click(dlg.srcact[1]);
  // Choosing all sources clears the flag at once, before OK. Cancel therefore has to restore it
  // along with the list and sources_active.
  EXPECT_FALSE(state.has_sources);
  QTest::keyClick(dlg.Selected, Qt::Key_Escape);
  EXPECT_FALSE(dlg.isVisible());
  ASSERT_EQ(state.sources.size(), 1u);
  EXPECT_EQ(state.sources[0].scc, "2270002003");
  EXPECT_TRUE(state.sources_active);
  EXPECT_TRUE(state.has_sources);  // the packet is still written
}

// OK switches the selection off but leaves the records in the state, so sources.size() alone does
// not tell whether they are in use.
TEST_F(SourcesTest, AllSourcesAndOkKeepsTheLinesButNotTheSelection) {
  state.sources_active = true;
  state.sources = {{"2270002003", "Pavers Construction Diesel"}};
  open();
  click(dlg.srcact[1]);
  click(dlg.Command1);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(state.sources.size(), 1u);
  EXPECT_FALSE(state.sources_active);
  EXPECT_FALSE(state.has_sources);
}

TEST_F(SourcesTest, F12TogglesTheCodeList) {
  open();
  EXPECT_FALSE(dlg.lstcodes->isHidden());
  QTest::keyClick(&dlg, Qt::Key_F12);
  EXPECT_TRUE(dlg.lstcodes->isHidden());
  // The key must also work while a button inside the dialog receives it.
  QTest::keyClick(dlg.Command1, Qt::Key_F12);
  EXPECT_FALSE(dlg.lstcodes->isHidden());
  QTest::keyClick(&dlg, Qt::Key_F12);
  dlg.close();
  open();
  EXPECT_FALSE(dlg.lstcodes->isHidden());  // opening shows it again
}

TEST_F(SourcesTest, MissingDatabaseEndsTheProgram) {
  // The failure is set before opening, yet the dialog still opens: the database is first needed by
  // the add. The exit happens in a child process, so exit_on_end set there does not change this
  // test's own host.
  db.open_failure = 3024;
  open();
  choose_selected(construction, diesel);
  // The click ends the child for real: nothing is thrown through Qt's frames.
  EXPECT_EXIT(
      {
        host.exit_on_end = true;
        dlg.Addsel[0]->click();
      },
      ::testing::ExitedWithCode(1),
      ::testing::HasSubstr(
          messages_report({"Could not find file" + reports_db_path(state) + "3024"})));
}

}  // namespace
}  // namespace cv::test
