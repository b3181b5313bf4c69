// Each scenario dialog as the user reaches it: chosen from the Scenario menu
// of the main window, edited, closed with OK, and saved with File > Save;
// the packet it edits is rewritten in the option file.
#include <QAction>
#include <QApplication>
#include <QTest>

#include "dialogs/scenario/options.h"
#include "dialogs/scenario/period.h"
#include "dialogs/scenario/region.h"
#include "dialogs/scenario/sources.h"
#include "scenario_fixture.h"
#include "state/lookup_queries.h"
#include "support/gui/shell_env.h"
#include "support/scratch_dir.h"

namespace cv::test {
namespace {

// Drives the whole main window, so each test covers the path from menu item through dialog and
// state to the option file on disk.
class ScenarioMenuTest : public ShellTest {
 protected:
  void SetUp() override {
    // The ini file has to exist before the program starts. A message at startup stops the test
    // here, and front() is evaluated only on that failure, when the list is not empty.
    env.write_ini();
    start();
    ASSERT_TRUE(host.messages.empty()) << host.messages.front().text;
  }
  // Chooses Scenario menu item i and waits for its dialog.
  template <class Dialog>
  Dialog& choose(int item, Dialog* (CVGui::*dialog)() const) {
    // Menu items are named by index: 0 options, 1 period, 2 region, 3 sources. The member pointer
    // is called only after the trigger, and its type tells the compiler which dialog class to
    // return.
    find_action(gui.get(), "MnuScen" + std::to_string(item))->trigger();
    Dialog* d = (gui.get()->*dialog)();
    EXPECT_NE(d, nullptr);
    make_active(d);
    return *d;
  }
  // File > Save, then the saved option file's text.
  std::string save() {
    find_action(gui.get(), "MnuFiles1")->trigger();
    EXPECT_TRUE(host.messages.empty()) << host.messages.back().text;
    return read_file(env.opt_path);
  }
};

// Only four fields are typed. Values left alone, such as the RVP of 9.0 and the maximum of 84,
// must come through unchanged, and the Stage2 field goes to a packet of its own.
TEST_F(ScenarioMenuTest, OptionsToTheSavedFile) {
  Options& dlg = choose(0, &CVGui::options_dialog);
  type_into(dlg.Titletwo, "Menu run");
  type_into(dlg.Mintemp, "50");
  type_into(dlg.Avgtemp, "70");
  type_into(dlg.Stage2, "35");
  click(dlg.altitude[0]);
  click(dlg.Command1);
  ASSERT_FALSE(dlg.isVisible());
  const std::string out = save();
  EXPECT_EQ(packet_of(out, "/OPTIONS/"),
            (std::vector<std::string>{
                "/OPTIONS/", "Title 1            : BASE RUN", "Title 2            : Menu run",
                "Fuel RVP for gas   : 9.0", "Oxygen Weight %    : 2.0",
                "Gas sulfur %       : 0.0339", "Diesel sulfur %    : 0.33",
                "CNG/LPG sulfur %   : 0.003", "Minimum temper. (F): 50", "Maximum temper. (F): 84",
                "Average temper. (F): 70", "Altitude of region : HIGH", "/END/"}));
  EXPECT_EQ(packet_of(out, "/STAGE II/"),
            (std::vector<std::string>{"/STAGE II/", "Control Factor     : 35", "/END/"}));
}

TEST_F(ScenarioMenuTest, PeriodToTheSavedFile) {
  Periodfrm& dlg = choose(1, &CVGui::period_dialog);
  // Indexes count from 0, so amonth[2] is March. The season stays blank for a monthly period, and
  // Weekday, which is not clicked, is kept.
  click(dlg.thePeriod[1]);
  click(dlg.amonth[2]);
  click(dlg.ptype[1]);
  type_into(dlg.Year, "2001");
  click(dlg.cmdOK);
  ASSERT_FALSE(dlg.isVisible());
  EXPECT_EQ(packet_of(save(), "/PERIOD/"),
            (std::vector<std::string>{
                "/PERIOD/", "Period type        : Monthly", "Summation type     : Period total",
                "Year of episode    : 2001", "Season of year     : ", "Month of year      : March",
                "Weekday or weekend : Weekday", "/END/"}));
}

TEST_F(ScenarioMenuTest, RegionToTheSavedFile) {
  env.root.make_dir("data/allocate");
  env.root.make_dir("data/POP");
  // The files are empty because only their names matter here. The directory is made as allocate,
  // but the packet must spell it ALLOCATE.
  write_file(env.data_dir + "/allocate/tx_const.alo", "");
  write_file(env.data_dir + "/POP/TX.pop", "");
  // 48000 is the state's code with zeros in the county digits, so this answers the request for the
  // counties of Texas.
  db.on(county_query("48000"), {},
        {{"COUNTY", "FIPS"}, {{"Harris County", "48201"}, {"Travis County", "48453"}}});
  Region& dlg = choose(2, &CVGui::region_dialog);
  click(dlg.optreg[2]);
  const int texas = 42;
  ASSERT_EQ(from_qt(dlg.States->item(texas)->text()), "Texas");
  click_line(dlg.States, texas);
  // Row 1 is Travis County. The double click alone adds it; the Add button is not used.
  double_click_line(dlg.Counties, 1);
  click(dlg.Command1);
  ASSERT_FALSE(dlg.isVisible());
  const std::string out = save();
  EXPECT_EQ(packet_of(out, "/REGION/"),
            (std::vector<std::string>{"/REGION/", "Region Level       : COUNTY",
                                      "Travis County TX   : 48453", "/END/"}));
  EXPECT_EQ(packet_of(out, "/ALLOC FILES/"),
            (std::vector<std::string>{
                "/ALLOC FILES/", "Contruction empl.  :" + env.data_dir + "/ALLOCATE/tx_const.alo",
                "/END/"}));
  EXPECT_EQ(packet_of(out, "/POP FILES/"),
            (std::vector<std::string>{
                "/POP FILES/", "Population File    : " + env.data_dir + "/POP/TX.pop", "/END/"}));
}

TEST_F(ScenarioMenuTest, SourcesToTheSavedFile) {
  // The answer is tied to this exact query text. In the pattern # stands for one digit, so
  // 2270002003 matches as 22, 7, 00, 02, 003.
  db.on(
      "SELECT DISTINCTROW SCC,EQUIP,CLASSIFICATION,[Engine Type] from [EQUIPMENT TYPES] WHERE "
      "SCC LIKE \"##7##02###\";",
      {},
      {{"SCC", "EQUIP", "CLASSIFICATION", "Engine Type"},
       {{"2270002003", "Pavers", "Construction", "Diesel"},
        {"2270002006", "Tampers/Rammers", "Construction", "Diesel"}}});
  sorces& dlg = choose(3, &CVGui::sources_dialog);
  click(dlg.srcact[0]);
  click(dlg.segment[2]);
  click(dlg.FUEL[1]);
  click(dlg.Addsel[1]);
  ASSERT_EQ(dlg.Selected->count(), 2);
  // Removing row 0 takes out 2270002003, so only 2270002006 may reach the packet.
  click_line(dlg.Selected, 0);
  click(dlg.RemSel);
  click(dlg.Command1);
  ASSERT_FALSE(dlg.isVisible());
  EXPECT_EQ(
      packet_of(save(), "/SOURCE CATEGORY/"),
      (std::vector<std::string>{"/SOURCE CATEGORY/", "                   :2270002006", "/END/"}));
}

}  // namespace
}  // namespace cv::test
