// The scenario dialogs against the demo reports database and a scratch
// model and data directory, each one through OK to the saved option file.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>

#include "dialogs/scenario/options.h"
#include "dialogs/scenario/period.h"
#include "dialogs/scenario/region.h"
#include "dialogs/scenario/sources.h"
#include "platform/reports_db.h"
#include "scenario_fixture.h"
#include "state/option_writer.h"
#include "state/region_rules.h"

namespace cv::test {
namespace {

// The path is fixed at compile time and points into the build tree. The database may not have been
// built, so tests that need its rows check for it first.
const char* const demo_db = CVGUI_BINARY_DIR "/demo/reports/reports.mdb";

// Binary mode keeps the \r\n line ends as they are on disk, which the search for the kept line
// relies on.
std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The starting option file has no /STAGE II/ or /SOURCE CATEGORY/ packet, so tests that expect one
// show that the writer adds it. The text outside the packets must survive a save.
const char* const template_text =
    "Template option file\r\n"
    "/OPTIONS/\r\n"
    "Title 1            : OLD TITLE\r\n"
    "Title 2            : \r\n"
    "Fuel RVP for gas   : 9.0\r\n"
    "/END/\r\n"
    "/PERIOD/\r\n"
    "Period type        : Annual\r\n"
    "Summation type     : Typical day\r\n"
    "Year of episode    : 1996\r\n"
    "Season of year     : \r\n"
    "Month of year      : \r\n"
    "Weekday or weekend : Weekday\r\n"
    "/END/\r\n"
    "/REGION/\r\n"
    "Region Level       : 50STATE\r\n"
    "/END/\r\n"
    "/ALLOC FILES/\r\n"
    "/END/\r\n"
    "/POP FILES/\r\n"
    "/END/\r\n"
    "kept line\r\n";

// Runs the dialogs on the database engine from make_reports_db instead of the fake one. Tests must
// therefore pass real, not the inherited sv, to a dialog.
class ScenarioSaveTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QDir root(dir.path());
    // The directories come first, because opening a file for writing does not create its parent
    // directory.
    root.mkpath("model/reports");
    root.mkpath("data/ALLOCATE");
    root.mkpath("data/POP");
    root.mkpath("opt");
    // The tests work on a copy, so the built database stays untouched. Without it the setup still
    // succeeds, and the options and period tests can run.
    if (QFile::exists(demo_db)) {
      ASSERT_TRUE(QFile::copy(demo_db, dir.path() + "/model/reports/reports.mdb"));
    }
    // The California files are decoys: a scenario for Texas must leave them out of its packets.
    // The mixed case of the Texas names must be kept in the output.
    for (const char* f : {"tx_const.alo", "TX_water.alo", "tx_misc.alo", "ca_const.alo"})
      write(dir.path() + "/data/ALLOCATE/" + f);
    for (const char* f : {"TX.pop", "CA.pop"}) write(dir.path() + "/data/POP/" + f);
    write(dir.path() + "/opt/base.opt", template_text);
    // The state is filled by hand and base.opt is not loaded into it. Fields a test leaves alone
    // therefore show the defaults of Scenario, which is why the oxygen and sulfur lines are
    // expected blank.
    state.model_dir = from_qt(dir.path()) + "/model";
    state.data_dir = from_qt(dir.path()) + "/data";
    state.opt_dir = from_qt(dir.path()) + "/opt";
    state.opt_file = "base.opt";
    state.out_opt_dir = state.opt_dir;
    // A name other than base.opt keeps the template apart from the result, although both are in
    // one directory.
    state.out_opt_file = "saved.opt";
    load_state_table(state);
  }
  // A failed ASSERT_TRUE leaves only this helper, not the test that called it. The file is closed
  // when f goes out of scope.
  static void write(const QString& path, const char* text = "") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  bool have_demo_db() const { return QFile::exists(demo_db); }
  // Writes from the state, so a dialog must have been closed with OK before this is called.
  std::string save() {
    WriteResult r = write_option_file(state, host);
    EXPECT_TRUE(r.ok) << r.error_text;
    return read_all(state.out_opt_dir + "/saved.opt");
  }

  // Members are destroyed in reverse order, so the engine is gone before the directory that holds
  // its database is deleted.
  QTemporaryDir dir;
  std::unique_ptr<ReportsDb> engine = make_reports_db();
  // Must stay below engine, which it dereferences while the fixture is being built.
  Services real{state, host, *engine, shell};
};

TEST_F(ScenarioSaveTest, OptionsThroughOkToTheFile) {
  // Stage II starts switched off, so the packet expected below can only come from the typed 40.
  state.stage2_active = false;
  Options dlg(real);
  open_window(dlg);
  type_into(dlg.Titleone, "Houston ozone");
  type_into(dlg.fulrvp, "8.5");
  type_into(dlg.Mintemp, "70");
  type_into(dlg.Maxtemp, "95");
  type_into(dlg.Avgtemp, "84");
  type_into(dlg.Stage2, "40");
  click(dlg.altitude[1]);
  click(dlg.Command1);
  ASSERT_FALSE(dlg.isVisible());
  const std::string out = save();
  EXPECT_EQ(packet_of(out, "/OPTIONS/"),
            (std::vector<std::string>{
                "/OPTIONS/", "Title 1            : Houston ozone",
                "Title 2            : ", "Fuel RVP for gas   : 8.5",
                "Oxygen Weight %    : ", "Gas sulfur %       : ", "Diesel sulfur %    : ",
                "CNG/LPG sulfur %   : ", "Minimum temper. (F): 70", "Maximum temper. (F): 95",
                "Average temper. (F): 84", "Altitude of region : LOW", "/END/"}));
  EXPECT_EQ(packet_of(out, "/STAGE II/"),
            (std::vector<std::string>{"/STAGE II/", "Control Factor     : 40", "/END/"}));
  EXPECT_NE(out.find("kept line\r\n"), std::string::npos);
}

// Each clicked or typed value differs from the template's Annual, 1996 and Weekday. The month
// stays blank for a seasonal period.
TEST_F(ScenarioSaveTest, PeriodThroughOkToTheFile) {
  Periodfrm dlg(real);
  open_window(dlg);
  click(dlg.thePeriod[2]);
  click(dlg.aseason[2]);
  click(dlg.aweek[1]);
  type_into(dlg.Year, "1999");
  click(dlg.cmdOK);
  ASSERT_FALSE(dlg.isVisible());
  EXPECT_EQ(packet_of(save(), "/PERIOD/"),
            (std::vector<std::string>{
                "/PERIOD/", "Period type        : Seasonal", "Summation type     : Typical day",
                "Year of episode    : 1999", "Season of year     : Summer",
                "Month of year      : ", "Weekday or weekend : Weekend", "/END/"}));
}

TEST_F(ScenarioSaveTest, RegionWithTheDemoCountiesThroughOkToTheFile) {
  if (!have_demo_db()) GTEST_SKIP() << "the demo reports database is not built";
  // Sets the county level before opening, in place of a click on optreg[2].
  state.region_level = 2;
  Region dlg(real);
  open_window(dlg);
  const int texas = 42;
  ASSERT_EQ(from_qt(dlg.States->item(texas)->text()), "Texas");
  click_line(dlg.States, texas);
  ASSERT_EQ(dlg.Counties->count(), 254);
  // rfind with position 0 looks only at the start of the line, so it gives 0 just for names that
  // begin with The State. The row for the state as a whole must not be listed among its 254
  // counties.
  for (const auto& line : lines_of(dlg.Counties)) EXPECT_NE(line.rfind("The State", 0), 0u);
  const auto names = lines_of(dlg.Counties);
  // If the name is not found, the index equals the size of the list, 254, and the check below
  // stops the test.
  const int harris =
      static_cast<int>(std::find(names.begin(), names.end(), "Harris County") - names.begin());
  ASSERT_LT(harris, 254);
  click_line(dlg.Counties, harris);
  click(dlg.AddSel);
  // Clicking the state again makes AddSel take all of Texas instead of the county chosen before.
  click_line(dlg.States, texas);
  click(dlg.AddSel);
  EXPECT_EQ(lines_of(dlg.Regselect),
            (std::vector<std::string>{"Harris County TX", "All of Texas"}));
  click(dlg.Command1);
  ASSERT_FALSE(dlg.isVisible());
  EXPECT_TRUE(messages().empty());
  const std::string out = save();
  EXPECT_EQ(packet_of(out, "/REGION/"),
            (std::vector<std::string>{"/REGION/", "Region Level       : COUNTY",
                                      "Harris County TX   : 48201", "All Texas          : 48000",
                                      "/END/"}));
  auto alloc = packet_of(out, "/ALLOC FILES/");
  ASSERT_EQ(alloc.size(), 5u);
  // The order of the files is not part of the test, so the lines are sorted. The first and last
  // are left out because they are the packet's markers; the size check above makes both offsets
  // valid.
  std::sort(alloc.begin() + 1, alloc.end() - 1);
  const std::string a = state.data_dir + "/ALLOCATE/";
  EXPECT_EQ(alloc,
            (std::vector<std::string>{"/ALLOC FILES/", "Allocation File    :" + a + "tx_misc.alo",
                                      "Contruction empl.  :" + a + "tx_const.alo",
                                      "Surface water area :" + a + "TX_water.alo", "/END/"}));
  // Two regions lie in Texas, yet its population file is listed once.
  EXPECT_EQ(packet_of(out, "/POP FILES/"),
            (std::vector<std::string>{
                "/POP FILES/", "Population File    : " + state.data_dir + "/POP/TX.pop", "/END/"}));
}

TEST_F(ScenarioSaveTest, SourcesWithTheDemoEquipmentThroughOkToTheFile) {
  if (!have_demo_db()) GTEST_SKIP() << "the demo reports database is not built";
  sorces dlg(real);
  open_window(dlg);
  click(dlg.srcact[0]);
  click(dlg.segment[12]);  // Marine Rec
  click(dlg.FUEL[1]);      // Diesel
  click(dlg.Addsel[1]);
  EXPECT_EQ(lines_of(dlg.lstcodes), (std::vector<std::string>{"2282020005", "2282020010"}));
  // The fuel is still Diesel from the first choice; only the segment changes.
  click(dlg.segment[11]);  // Railway
  click(dlg.Addsel[0]);
  click(dlg.segment[0]);  // All Segments, all three patterns
  click(dlg.FUEL[0]);
  click(dlg.Addsel[0]);
  EXPECT_TRUE(messages().empty()) << messages().front();
  const auto codes = lines_of(dlg.lstcodes);
  // The total codes of all three patterns must arrive, each of them once.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "2285000000"), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "2282000000"), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "2270000000"), 1);
  EXPECT_EQ(lines_of(dlg.Selected)[2], "Railway Maintenance Railway Diesel");
  click(dlg.Command1);
  ASSERT_FALSE(dlg.isVisible());
  const auto lines = packet_of(save(), "/SOURCE CATEGORY/");
  ASSERT_EQ(lines.size(), codes.size() + 2);
  EXPECT_EQ(lines[1], "                   :2282020005");
  EXPECT_EQ(lines[3], "                   :2285002015");
  EXPECT_EQ(lines.back(), "/END/");
}

}  // namespace
}  // namespace cv::test
