/*
 * Exercises the region dialog against a temporary data directory and a fake database, and then
 * pop_alloc by itself. Picks in the state and county lists become entries of state.regions_work,
 * which Regselect displays. OK commits that working list to state.regions and derives the
 * allocation and population file lists from it; Cancel and closing return to the list of the
 * opening. Tests set the level before open(), and those that preload regions copy them to the
 * working list as well. pop_alloc takes its input from dlg_level and selected_states, so its own
 * tests fill these directly and open no dialog.
 */
#include "dialogs/scenario/region.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/text.h"
#include "platform/fs.h"
#include "scenario_fixture.h"
#include "state/lookup_queries.h"
#include "state/pop_alloc.h"
#include "state/region_rules.h"
#include "state/reports_connection.h"

namespace cv::test {
namespace {

const State test_states[] = {{"01", "Alabama", "AL"},
                             {"06", "California", "CA"},
                             {"32", "Nevada", "NV"},
                             {"48", "Texas", "TX"}};
// Rows of the States list. They equal the positions in test_states because that array is in order
// both by code and by name; Texas, row 3, is written as a plain number.
constexpr int alabama = 0, california = 1, nevada = 2;

void fill_states(Scenario& s) {
  for (const State& row : test_states) s.state_table.add(std::make_shared<State>(row), row.code);
}

// A whole state has a code ending in 000, an empty county and is_state true, as in 06000 for
// California; a county has its own five digits, as in 06037.
std::shared_ptr<RegionCls> region(std::string code, std::string county, std::string statename,
                                  std::string abbr, bool is_state) {
  return std::make_shared<RegionCls>(RegionCls{std::move(code), std::move(county),
                                               std::move(statename), std::move(abbr), is_state});
}

// Creates an empty file. The assertion returns from this function alone, so on a failure the
// caller carries on with the file missing, though the test is marked as failed.
void touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Sets up the data directory and the county answers around one dialog. data is declared before
// dlg, so the dialog is destroyed first and the directory it may refer to afterwards.
class RegionTest : public ScenarioTest {
 protected:
  RegionTest() {
    fill_states(state);
    state.model_dir = "/model";
    // Answers are found by the text of the query. Alabama and Texas get none, which
    // FailingCountyQueryIsReported relies on when it clicks Alabama.
    db.on(county_query("06000"), {},
          {{"COUNTY", "FIPS"},
           {{"Alameda", "06001"}, {"Los Angeles", "06037"}, {"Orange", "06059"}}});
    db.on(county_query("32000"), {}, {{"COUNTY", "FIPS"}, {{"Clark", "32003"}}});
    // The data directory: folders spelled in other cases than ALLOCATE and POP.
    EXPECT_TRUE(data.isValid());
    QDir d(data.path());
    d.mkdir("allocate");
    d.mkdir("Pop");
    // The California names mix upper and lower case, and CAextra.alo has no underscore, yet all of
    // them count as California's. ca.txt and CA.alo.bak have the wrong ending and must not turn up
    // in a list; TX_oil.alo must stay out while Texas is not chosen.
    for (const char* f : {"ca_const.alo", "CAextra.alo", "CA_farms.alo", "nv_pop.alo", "TX_oil.alo",
                          "US_golf.alo", "US.alo", "ca.txt", "CA.alo.bak"})
      touch(data.path() + "/allocate/" + f);
    // CAX.pop begins with CA but is not California's: a population file has to carry exactly the
    // abbreviation.
    for (const char* f : {"CA.pop", "NV.pop", "US.pop", "CAX.pop", "TX.pop"})
      touch(data.path() + "/Pop/" + f);
    state.data_dir = from_qt(data.path());
  }
  void open() { open_window(dlg); }
  void choose_level(int i) { click(dlg.optreg[static_cast<size_t>(i)]); }
  // Reads the working list itself and not the lines shown, since at level 3 whole states are kept
  // without a line.
  std::vector<std::string> work_codes() const {
    std::vector<std::string> codes;
    for (size_t i = 0; i < state.regions_work.size(); ++i)
      codes.push_back(state.regions_work[i].code);
    return codes;
  }
  // Leaves out the folder, which differs from run to run, so a result reads like "Population File
  // : |CA.pop".
  std::vector<std::string> files(const AllocList& list) const {
    std::vector<std::string> names;
    for (size_t i = 0; i < list.size(); ++i)
      names.push_back(list[i].descriptor + "|" + file_part(list[i].allocfile));
    return names;
  }
  // The folder on disk is spelled allocate. Stored paths keep the spelling used here, so expected
  // paths are built from it and not from the name on disk.
  std::string alloc_dir() const { return state.data_dir + "/ALLOCATE/"; }
  std::string pop_dir() const { return state.data_dir + "/POP/"; }

  QTemporaryDir data;
  Region dlg{sv};
};

TEST_F(RegionTest, OpeningShowsTheStatesAndTheLevel) {
  state.region_level = 1;
  state.regions.add(region("06000", "", "California", "CA", true), "06000");
  copy_region_list(state.regions, state.regions_work);
  open();
  EXPECT_EQ(lines_of(dlg.States),
            (std::vector<std::string>{"Alabama", "California", "Nevada", "Texas"}));
  EXPECT_TRUE(dlg.optreg[1]->isChecked());
  EXPECT_TRUE(dlg.optreg[4]->isHidden());
  EXPECT_EQ(lines_of(dlg.Regselect), std::vector<std::string>{"California"});
  // Opening turns each row of the state table into a region entry, filling up the code to five
  // digits: 06 becomes 06000.
  EXPECT_EQ(state.state_regions[1].code, "06000");
  EXPECT_TRUE(state.state_regions[1].isState);
  EXPECT_EQ(state.dlg_level, 1);
  EXPECT_TRUE(dlg.AddSel->isEnabled());
  EXPECT_EQ(dlg.windowTitle(), "Region");
  EXPECT_EQ(dlg.Regselect->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(RegionTest, CountyLevelListsTheCountiesOfTheClickedState) {
  state.region_level = 2;
  open();
  click_line(dlg.States, california);
  ASSERT_FALSE(db.queries.empty());
  EXPECT_EQ(db.queries.back().sql,
            "SELECT DISTINCTROW Counties.COUNTY, Counties.FIPS FROM Counties WHERE((Counties.FIPS "
            "like \"06###\") AND (Counties.COUNTY not like \"The State*\"));");
  EXPECT_EQ(lines_of(dlg.Counties), (std::vector<std::string>{"Alameda", "Los Angeles", "Orange"}));
  // The connection is opened for the one query and closed again, not held while the dialog is up.
  EXPECT_EQ(db.opens, 1);
  EXPECT_EQ(db.closes, 1);
  EXPECT_FALSE(db.is_open());
  click_line(dlg.Counties, 1);
  EXPECT_FALSE(state.state_picked);
  click(dlg.AddSel);
  EXPECT_EQ(lines_of(dlg.Regselect), std::vector<std::string>{"Los Angeles CA"});
  EXPECT_EQ(work_codes(), std::vector<std::string>{"06037"});
  EXPECT_FALSE(state.regions_work[0].isState);
  // The state itself at county level.
  click_line(dlg.States, california);
  EXPECT_TRUE(state.state_picked);
  click(dlg.AddSel);
  EXPECT_EQ(lines_of(dlg.Regselect),
            (std::vector<std::string>{"Los Angeles CA", "All of California"}));
}

TEST_F(RegionTest, ClickingTheSelectedStateAgainIsAStatePick) {
  state.region_level = 2;
  open();
  click_line(dlg.States, california);
  click_line(dlg.Counties, 0);
  EXPECT_FALSE(state.state_picked);
  // This click lands on the line that is already current, so the current row does not change and
  // yet it must count as a pick. It also runs the county query again, which makes two.
  click_line(dlg.States, california);
  EXPECT_TRUE(state.state_picked);
  EXPECT_EQ(db.queries.size(), 2u);
}

TEST_F(RegionTest, EachAddedLineIsScrolledIntoView) {
  FakeResult many{{"COUNTY", "FIPS"}, {}};
  for (int i = 1; i <= 60; ++i) {
    char fips[8];
    std::snprintf(fips, sizeof fips, "06%03d", i);
    many.rows.push_back({"County " + std::to_string(i), fips});
  }
  // Takes the place of the three counties the constructor registered for the same query; the loop
  // below clicks rows up to 59.
  db.on(county_query("06000"), {}, many);
  state.region_level = 2;
  open();
  click_line(dlg.States, california);
  for (int row = 0; row < 60; ++row) {
    click_line(dlg.Counties, row);
    click(dlg.AddSel);
    ASSERT_EQ(dlg.Regselect->count(), row + 1);
    // The rectangle is in viewport coordinates, so a line scrolled out of sight lies outside the
    // viewport's own rectangle. A partly visible line is enough to pass.
    const QRect last = dlg.Regselect->visualItemRect(dlg.Regselect->item(row));
    ASSERT_TRUE(dlg.Regselect->viewport()->rect().intersects(last))
        << "line " << row << " at " << last.y() << " in " << dlg.Regselect->viewport()->height();
  }
}

TEST_F(RegionTest, AddingAStateTwiceIsRefused) {
  state.region_level = 1;
  open();
  click_line(dlg.States, california);
  click(dlg.AddSel);
  click(dlg.AddSel);
  EXPECT_EQ(messages(), std::vector<std::string>{"California already selected"});
  EXPECT_EQ(host.messages[0].title, state.app_title);
  EXPECT_EQ(lines_of(dlg.Regselect), std::vector<std::string>{"California"});
}

TEST_F(RegionTest, AddingACountyTwiceNamesTheCounty) {
  state.region_level = 2;
  open();
  click_line(dlg.States, california);
  click_line(dlg.Counties, 2);
  click(dlg.AddSel);
  click(dlg.AddSel);
  EXPECT_EQ(messages(), std::vector<std::string>{"Orange already selected"});
  EXPECT_EQ(lines_of(dlg.Regselect), std::vector<std::string>{"Orange CA"});
}

TEST_F(RegionTest, AddNeedsASelectedLineInTheListPickedLast) {
  state.region_level = 2;
  open();
  click(dlg.AddSel);  // nothing picked yet
  click_line(dlg.States, california);
  click_line(dlg.Counties, 0);
  // The last pick was a county. Clearing that list leaves the pick without a line, and Add does
  // not fall back on California although it is still selected in States; hence the second message.
  choose_level(1);  // the county list is cleared, the state line stays selected
  EXPECT_EQ(dlg.Counties->count(), 0);
  click(dlg.AddSel);
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"No State/County selected", "No State/County selected"}));
  EXPECT_TRUE(state.regions_work.empty());
  click_line(dlg.States, california);  // a state pick again
  click(dlg.AddSel);
  EXPECT_EQ(work_codes(), std::vector<std::string>{"06000"});
}

TEST_F(RegionTest, DoubleClickAdds) {
  state.region_level = 1;
  open();
  double_click_line(dlg.States, nevada);
  EXPECT_EQ(lines_of(dlg.Regselect), std::vector<std::string>{"Nevada"});
}

TEST_F(RegionTest, SwitchingFromCountyToStateDropsTheCounties) {
  state.region_level = 2;
  open();
  click_line(dlg.States, california);
  click(dlg.AddSel);
  click_line(dlg.Counties, 0);
  click(dlg.AddSel);
  click_line(dlg.Counties, 2);
  click(dlg.AddSel);
  EXPECT_EQ(lines_of(dlg.Regselect),
            (std::vector<std::string>{"All of California", "Alameda CA", "Orange CA"}));
  // At state level a county entry has no place, so 06001 and 06059 go and 06000 stays. Its line
  // changes from "All of California" to "California".
  choose_level(1);
  EXPECT_EQ(lines_of(dlg.Regselect), std::vector<std::string>{"California"});
  EXPECT_EQ(work_codes(), std::vector<std::string>{"06000"});
  // Back at county level the counties of the selected state are listed again.
  choose_level(2);
  EXPECT_EQ(dlg.Counties->count(), 3);
}

TEST_F(RegionTest, FiftyStatesEmptiesTheListAndUsTotalShowsOnlyCounties) {
  state.region_level = 2;
  open();
  click_line(dlg.States, california);
  click(dlg.AddSel);
  click_line(dlg.Counties, 1);
  click(dlg.AddSel);
  choose_level(3);
  EXPECT_FALSE(dlg.AddSel->isEnabled());
  // US Total hides the state's line but keeps both entries in the working list; level 0 below
  // really empties it.
  EXPECT_EQ(lines_of(dlg.Regselect), std::vector<std::string>{"Los Angeles CA"});
  EXPECT_EQ(work_codes().size(), 2u);
  choose_level(0);
  EXPECT_FALSE(dlg.AddSel->isEnabled());
  EXPECT_TRUE(state.regions_work.empty());
  EXPECT_EQ(dlg.Regselect->count(), 0);
}

TEST_F(RegionTest, DeleteKeysRemoveTheSelectedLines) {
  state.region_level = 1;
  open();
  for (int row : {alabama, california, nevada, 3}) {
    click_line(dlg.States, row);
    click(dlg.AddSel);
  }
  click_line(dlg.Regselect, 0);
  // Rows 0 and 2 are Alabama and Nevada. Removing row 0 first moves Nevada to row 1 and Texas to
  // row 2, so deleting by the old numbers from the top would take Texas instead.
  click_line(dlg.Regselect, 2, Qt::ControlModifier);
  QTest::keyClick(dlg.Regselect, Qt::Key_Delete);
  EXPECT_EQ(lines_of(dlg.Regselect), (std::vector<std::string>{"California", "Texas"}));
  click_line(dlg.Regselect, 1);
  QTest::keyClick(dlg.Regselect, Qt::Key_Backspace);
  EXPECT_EQ(lines_of(dlg.Regselect), std::vector<std::string>{"California"});
  click_line(dlg.Regselect, 0);
  click(dlg.Delsel);
  EXPECT_TRUE(state.regions_work.empty());
  // pop_alloc reads this list, so an abbreviation left behind would bring in files of a state no
  // longer chosen.
  EXPECT_TRUE(state.selected_states.empty());
}

TEST_F(RegionTest, DeletingACountyLineAtUsTotalRemovesThatCounty) {
  // At "US Total" whole states show no line; a line still stands for its entry.
  state.region_level = 2;
  open();
  click_line(dlg.States, california);
  click(dlg.AddSel);
  click_line(dlg.Counties, 1);
  click(dlg.AddSel);
  choose_level(3);
  click_line(dlg.Regselect, 0);
  // The line shown in row 0 is Los Angeles, while entry 0 of the working list is California.
  // Deleting by row number would remove the wrong one.
  click(dlg.Delsel);
  EXPECT_EQ(work_codes(), std::vector<std::string>{"06000"});
}

TEST_F(RegionTest, OkCommitsAndDerivesTheFileLists) {
  state.region_level = 1;
  open();
  click_line(dlg.States, california);
  click(dlg.AddSel);
  click_line(dlg.States, nevada);
  click(dlg.AddSel);
  dlg.States->setFocus();
  QTest::keyClick(dlg.States, Qt::Key_Return);  // Enter presses the default button, OK
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(state.region_changed);
  EXPECT_TRUE(state.region_confirmed);
  EXPECT_EQ(state.region_level, 1);
  ASSERT_EQ(state.regions.size(), 2u);
  EXPECT_EQ(state.regions[1].code, "32000");
  // Sorted because the order of the files is tested in PopAllocTest; here the labels matter. The
  // part after the abbreviation decides: nv_pop.alo gets the census label, while CAextra.alo, with
  // no known ending, gets the general one.
  auto alloc = files(state.alloc_files);
  std::sort(alloc.begin(), alloc.end());
  EXPECT_EQ(alloc, (std::vector<std::string>{
                       "Allocation File    :|CAextra.alo", "Census population  :|nv_pop.alo",
                       "Contruction empl.  :|ca_const.alo", "Havested Cropland  :|CA_farms.alo"}));
  EXPECT_EQ(files(state.pop_files), (std::vector<std::string>{"Population File    : |CA.pop",
                                                              "Population File    : |NV.pop"}));
  EXPECT_EQ(state.pop_files[0].allocfile, pop_dir() + "CA.pop");
  EXPECT_TRUE(state.alloc_changed);
  EXPECT_TRUE(state.pop_changed);
}

TEST_F(RegionTest, OkAtStateLevelWithAnEmptyList) {
  state.alloc_files.add(std::make_shared<AllocCls>(AllocCls{"x:", "old.alo"}), "old.alo");
  state.region_level = 1;
  open();
  click(dlg.Command1);
  EXPECT_TRUE(state.alloc_files.empty());
  EXPECT_TRUE(state.pop_files.empty());
  EXPECT_TRUE(state.alloc_changed);
  EXPECT_TRUE(state.pop_changed);
}

TEST_F(RegionTest, UsTotalListsOnlyTheNationsFiles) {
  state.region_level = 3;
  state.regions.add(region("06000", "", "California", "CA", true), "06000");
  copy_region_list(state.regions, state.regions_work);
  open();
  // California is still in the list, but at level 3 the files of US alone are taken, and the
  // region entry itself is kept.
  click(dlg.Command1);
  auto alloc = files(state.alloc_files);
  std::sort(alloc.begin(), alloc.end());
  EXPECT_EQ(alloc, (std::vector<std::string>{"Allocation File    :|US.alo",
                                             "Golf Course estab. :|US_golf.alo"}));
  EXPECT_EQ(files(state.pop_files), std::vector<std::string>{"Population File    : |US.pop"});
  EXPECT_EQ(state.region_level, 3);
  EXPECT_EQ(state.regions.size(), 1u);
}

TEST_F(RegionTest, CancelRestoresTheOpeningRegion) {
  state.region_level = 1;
  state.regions.add(region("32000", "", "Nevada", "NV", true), "32000");
  copy_region_list(state.regions, state.regions_work);
  open();
  click_line(dlg.States, california);
  click(dlg.AddSel);
  choose_level(2);
  QTest::keyClick(dlg.States, Qt::Key_Escape);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(state.region_level, 1);
  EXPECT_EQ(state.regions.size(), 1u);
  EXPECT_EQ(work_codes(), std::vector<std::string>{"32000"});
  EXPECT_FALSE(state.region_changed);
  EXPECT_FALSE(state.alloc_changed);
  open();
  EXPECT_EQ(lines_of(dlg.Regselect), std::vector<std::string>{"Nevada"});
  EXPECT_TRUE(dlg.optreg[1]->isChecked());
}

TEST_F(RegionTest, CancelAfterAnEarlierOkKeepsTheConfirmedRegionAndFileLists) {
  state.region_level = 1;
  open();
  click_line(dlg.States, nevada);
  click(dlg.AddSel);
  click(dlg.Command1);
  ASSERT_EQ(files(state.pop_files), std::vector<std::string>{"Population File    : |NV.pop"});
  // The population list edited since (as its dialog does on OK).
  auto own = std::make_shared<AllocCls>(AllocCls{"Population file    :", "own.pop"});
  state.pop_files.add(own, own->allocfile);
  // The working copy has to match the edited list, as it would after that dialog's OK.
  copy_alloc_list(state.pop_files, state.pop_files_work);
  open();
  click_line(dlg.States, california);
  click(dlg.AddSel);
  click(dlg.Command2);
  EXPECT_TRUE(state.region_changed);
  EXPECT_EQ(state.regions.size(), 1u);
  // Nothing is rebuilt: the edit made after the OK stays.
  EXPECT_EQ(files(state.pop_files), (std::vector<std::string>{"Population File    : |NV.pop",
                                                              "Population file    :|own.pop"}));
}

TEST_F(RegionTest, CloseCommandCancels) {
  state.region_level = 1;
  open();
  click_line(dlg.States, california);
  click(dlg.AddSel);
  dlg.close();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(state.regions.empty());
  EXPECT_FALSE(state.alloc_changed);
  EXPECT_FALSE(state.region_changed);
  // Also after an OK: the emptied list is not committed.
  open();
  click_line(dlg.States, nevada);
  click(dlg.AddSel);
  click(dlg.Command1);
  open();
  click_line(dlg.Regselect, 0);
  // Empties the working list while the committed one still holds Nevada, so the checks after
  // close() can tell a restored list from a committed one.
  click(dlg.Delsel);
  ASSERT_TRUE(work_codes().empty());
  dlg.close();
  EXPECT_EQ(state.regions.size(), 1u);
  EXPECT_EQ(work_codes(), std::vector<std::string>{"32000"});
  EXPECT_EQ(files(state.pop_files), std::vector<std::string>{"Population File    : |NV.pop"});
}

TEST_F(RegionTest, FailingCountyQueryIsReported) {
  // The fake raises this for a query it has no answer to, here Alabama's. The state pick stands,
  // the county list stays empty, and the connection is closed despite the failure.
  db.unknown_query_failure = 3075;
  state.region_level = 2;
  open();
  click_line(dlg.States, alabama);
  EXPECT_EQ(messages(), std::vector<std::string>{"Syntax error in query."});
  EXPECT_EQ(dlg.Counties->count(), 0);
  EXPECT_TRUE(state.state_picked);
  EXPECT_EQ(db.closes, 1);
}

TEST_F(RegionTest, MissingDatabaseEndsTheProgram) {
  db.open_failure = 3024;
  state.region_level = 2;
  // Opening the dialog does not touch the database, so this succeeds with the failure already set.
  // The click below runs in a child process, where exit_on_end is set too, so the host of this
  // process keeps its setting.
  open();
  // The click ends the child for real: nothing is thrown through Qt's frames.
  EXPECT_EXIT(
      {
        host.exit_on_end = true;
        click_line(dlg.States, california);
      },
      ::testing::ExitedWithCode(1),
      ::testing::HasSubstr(
          messages_report({"Could not find file" + reports_db_path(state) + "3024"})));
}

// --- pop_alloc on its own

class PopAllocTest : public RegionTest {};

TEST_F(PopAllocTest, DirectoryOrderAndLabels) {
  state.dlg_level = 2;
  state.selected_states.add(std::make_shared<std::string>("CA"), "CA");
  pop_alloc(state, host);
  std::vector<std::string> expected;
  // The expected names come from the same directory helper, so this checks that pop_alloc keeps
  // the helper's order and puts the folder in front of each name.
  for (const std::string& f : list_files(alloc_dir(), "CA*.alo")) expected.push_back(f);
  ASSERT_EQ(state.alloc_files.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(state.alloc_files[i].allocfile, alloc_dir() + expected[i]);
  EXPECT_EQ(files(state.pop_files), std::vector<std::string>{"Population File    : |CA.pop"});
  EXPECT_EQ(state.alloc_files_work.size(), state.alloc_files.size());
}

// Each state's files in turn, in the order of the chosen states; within a
// state in name order without regard to case, never in the order the file
// system keeps its entries.
TEST_F(PopAllocTest, FilesComeStateByStateInNameOrderWithoutRegardToCase) {
  for (const char* f : {"ca_Zoo.alo", "Ca_alpha.alo", "NV_ALPHA.alo"})
    touch(data.path() + "/allocate/" + f);
  state.dlg_level = 1;
  for (const char* abbr : {"NV", "CA"})
    state.selected_states.add(std::make_shared<std::string>(abbr), abbr);
  pop_alloc(state, host);
  std::vector<std::string> names;
  for (size_t i = 0; i < state.alloc_files.size(); ++i)
    names.push_back(file_part(state.alloc_files[i].allocfile));
  // Nevada comes first because it was chosen first. CAextra.alo precedes Ca_alpha.alo, which fits
  // names compared in upper case: E is 69 and the underscore 95. In lower case e is 101, and the
  // two would change places.
  EXPECT_EQ(names,
            (std::vector<std::string>{"NV_ALPHA.alo", "nv_pop.alo", "CAextra.alo", "Ca_alpha.alo",
                                      "ca_const.alo", "CA_farms.alo", "ca_Zoo.alo"}));
  EXPECT_EQ(state.alloc_files[4].descriptor, alloc_label(1));
  EXPECT_EQ(state.alloc_files[0].descriptor, "Allocation File    :");
  EXPECT_EQ(files(state.pop_files), (std::vector<std::string>{"Population File    : |NV.pop",
                                                              "Population File    : |CA.pop"}));
  EXPECT_TRUE(messages().empty());
}

TEST_F(PopAllocTest, WindowsStyleDataDirectoryIsJoinedWithBackslashes) {
  // The separator follows the style of the directory: this one is continued with backslashes, the
  // temporary one with slashes.
  state.data_dir = "Q:\\NOWHERE\\DATA";
  state.dlg_level = 0;
  pop_alloc(state, host);
  // The drive cannot be mapped: the fault message names both folders.
  EXPECT_EQ(messages(),
            std::vector<std::string>{
                "pop_alloc error Q:\\NOWHERE\\DATA\\ALLOCATE\\ Q:\\NOWHERE\\DATA\\POP\\"});
  EXPECT_FALSE(state.alloc_changed);
}

TEST_F(PopAllocTest, MissingFoldersGiveEmptyLists) {
  // A folder that does not exist is no fault, unlike the drive above: the lists are emptied
  // without a message and flagged as changed.
  state.data_dir = from_qt(data.path()) + "/nothing";
  state.dlg_level = 3;
  pop_alloc(state, host);
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(state.alloc_files.empty());
  EXPECT_TRUE(state.alloc_changed);
}

TEST_F(PopAllocTest, FaultKeepsTheCommittedListsAndFlags) {
  // Two names that differ only in case are the same key.
  touch(data.path() + "/allocate/CA_CONST.alo");
  // Stands for an earlier committed list. The files are gathered in the working list first and
  // reach this one after both kinds succeed, so the clash of ca_const.alo with CA_CONST.alo leaves
  // old.alo in place and the working list partly filled. The test needs a file system that keeps
  // both names apart.
  state.alloc_files.add(std::make_shared<AllocCls>(AllocCls{"x:", "old.alo"}), "old.alo");
  state.dlg_level = 1;
  state.selected_states.add(std::make_shared<std::string>("CA"), "CA");
  pop_alloc(state, host);
  EXPECT_EQ(messages(),
            std::vector<std::string>{"pop_alloc error " + alloc_dir() + " " + pop_dir()});
  EXPECT_EQ(host.messages[0].title, state.app_title);
  ASSERT_EQ(state.alloc_files.size(), 1u);
  EXPECT_EQ(state.alloc_files[0].allocfile, "old.alo");
  EXPECT_FALSE(state.alloc_changed);
  EXPECT_FALSE(state.pop_changed);
  EXPECT_FALSE(state.alloc_files_work.empty());
}

}  // namespace
}  // namespace cv::test
