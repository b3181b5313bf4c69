/*
 * Drives the period dialog with simulated clicks, typing and key presses, and checks both its
 * widgets and the scenario state it edits. A test puts its values into state first and then calls
 * open(), because opening copies them into the dialog's indexes and buttons. OK writes the choices
 * back once the year has passed its check, while Cancel, Escape and closing the window leave the
 * stored choices alone. A parameterised suite runs the year check over accepted and refused texts.
 */
#include "dialogs/scenario/period.h"

#include <QApplication>
#include <QTest>

#include "scenario_fixture.h"

namespace cv::test {
namespace {

class PeriodTest : public ScenarioTest {
 protected:
  // dlg is built before this body runs, so the year set here reaches the dialog through open() and
  // not through its construction.
  PeriodTest() { state.episode_year = "1990"; }
  void open() { open_window(dlg); }
  // One button in the wrong state makes the result false, so passing false asks that the whole
  // group is disabled, not merely that some button is.
  template <size_t N>
  static bool all_enabled(const std::array<QRadioButton*, N>& group, bool enabled) {
    for (auto* b : group)
      if (b->isEnabled() != enabled) return false;
    return true;
  }
  Periodfrm dlg{sv};
};

TEST_F(PeriodTest, OpeningSelectsTheStateAndAppliesTheRules) {
  open();
  EXPECT_TRUE(logged("Entering Period form load"));
  EXPECT_TRUE(dlg.thePeriod[0]->isChecked());
  EXPECT_TRUE(dlg.ptype[0]->isChecked());
  EXPECT_TRUE(dlg.aseason[0]->isChecked());
  EXPECT_TRUE(dlg.amonth[0]->isChecked());
  EXPECT_TRUE(dlg.aweek[0]->isChecked());
  EXPECT_TRUE(all_enabled(dlg.amonth, false));
  EXPECT_TRUE(all_enabled(dlg.aseason, false));
  EXPECT_TRUE(all_enabled(dlg.aweek, true));
  EXPECT_EQ(text_of(dlg.Year), "1990");
  EXPECT_TRUE(state.period_changed);
  EXPECT_EQ(dlg.windowTitle(), "Period");
  EXPECT_EQ(from_qt(dlg.amonth[8]->text()), "September");
  EXPECT_EQ(dlg.findChild<QRadioButton*>("thePeriod2"), dlg.thePeriod[2]);
}

TEST_F(PeriodTest, OpeningCopiesEveryIndex) {
  // These differ from 0, the selection of a fresh state, so an index that opening failed to copy
  // would show. Period type 2 turns the seasons on, and summation type 1 turns the day buttons
  // off.
  state.period_type = 2;
  state.sum_type = 1;
  state.season_no = 3;
  state.month_no = 11;
  state.day_type = 1;
  open();
  EXPECT_EQ(dlg.periodindex, 2);
  EXPECT_EQ(dlg.ptypeindex, 1);
  EXPECT_EQ(dlg.seasonindex, 3);
  EXPECT_EQ(dlg.monthindex, 11);
  EXPECT_EQ(dlg.weekindex, 1);
  EXPECT_EQ(dlg.yearstr, "1990");
  EXPECT_TRUE(dlg.aseason[3]->isChecked());
  EXPECT_TRUE(dlg.amonth[11]->isChecked());  // disabled, but keeps its selection
  EXPECT_TRUE(all_enabled(dlg.aseason, true));
  EXPECT_TRUE(all_enabled(dlg.aweek, false));
}

TEST_F(PeriodTest, SummationTypeSwitchesTheDayButtons) {
  open();
  click(dlg.ptype[1]);
  EXPECT_TRUE(all_enabled(dlg.aweek, false));
  EXPECT_EQ(dlg.ptypeindex, 1);
  click(dlg.ptype[0]);
  EXPECT_TRUE(all_enabled(dlg.aweek, true));
}

TEST_F(PeriodTest, PeriodTypeSwitchesMonthsAndSeasons) {
  open();
  click(dlg.thePeriod[1]);
  EXPECT_TRUE(all_enabled(dlg.amonth, true));
  EXPECT_TRUE(all_enabled(dlg.aseason, false));
  click(dlg.thePeriod[2]);
  EXPECT_TRUE(all_enabled(dlg.amonth, false));
  EXPECT_TRUE(all_enabled(dlg.aseason, true));
  click(dlg.thePeriod[0]);
  EXPECT_TRUE(all_enabled(dlg.amonth, false));
  EXPECT_TRUE(all_enabled(dlg.aseason, false));
}

TEST_F(PeriodTest, OkStoresTheChoices) {
  open();
  // This has to come before the month: under period type 0 the month buttons are disabled, and a
  // disabled button ignores a click.
  click(dlg.thePeriod[1]);
  click(dlg.amonth[6]);
  click(dlg.ptype[1]);
  type_into(dlg.Year, "2020");
  click(dlg.cmdOK);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(state.period_type, 1);
  EXPECT_EQ(state.month_no, 6);
  EXPECT_EQ(state.sum_type, 1);
  EXPECT_EQ(state.episode_year, "2020");
  EXPECT_TRUE(messages().empty());
}

struct YearCase {
  const char* text;
  bool accepted;
  const char* message = "";  // what a refused year is told
};

class PeriodYearTest : public PeriodTest, public ::testing::WithParamInterface<YearCase> {};

TEST_P(PeriodYearTest, YearRange) {
  open();
  // A second choice besides the year: it is stored as 2 with an accepted year and stays 0 with a
  // refused one, so a refusal stores neither.
  click(dlg.thePeriod[2]);
  type_into(dlg.Year, GetParam().text);
  click(dlg.cmdOK);
  if (GetParam().accepted) {
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(state.episode_year, GetParam().text);
    EXPECT_EQ(state.period_type, 2);
  } else {
    EXPECT_EQ(messages(), std::vector<std::string>{GetParam().message});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(state.episode_year, "1990");
    EXPECT_EQ(state.period_type, 0);
    // The year as typed stays, selected, to be corrected.
    EXPECT_EQ(text_of(dlg.Year), GetParam().text);
    EXPECT_EQ(dlg.Year->selectedText(), dlg.Year->text());
    EXPECT_EQ(dlg.focusWidget(), dlg.Year);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Years, PeriodYearTest,
    ::testing::Values(YearCase{"1969", false, "1969 is outside allowed range 1970-2050"},
                      YearCase{"1970", true}, YearCase{"2050", true},
                      YearCase{"2051", false, "2051 is outside allowed range 1970-2050"},
                      YearCase{"", false, "The year is empty: enter a year from 1970 to 2050"},
                      YearCase{"19x0", false, "19x0 is not a year: enter a year from 1970 to 2050"},
                      YearCase{"20x7", false, "20x7 is not a year: enter a year from 1970 to 2050"},
                      YearCase{"1990.5", false,
                               "1990.5 is not a year: enter a year from 1970 to 2050"},
                      YearCase{"99999", false, "99999 is outside allowed range 1970-2050"},
                      YearCase{"-1990", false, "-1990 is outside allowed range 1970-2050"}));

TEST_F(PeriodTest, CancelKeepsTheStateAndTheFlagOfTheOpening) {
  open();
  ASSERT_TRUE(state.period_changed);  // the opening's selections count as clicks
  click(dlg.thePeriod[1]);
  click(dlg.cmdCancel);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(state.period_type, 0);
  // The flag goes back to its value from before this opening, here false. After the OK below that
  // value is true, so the second Cancel leaves it set.
  EXPECT_FALSE(state.period_changed);
  // After an OK, a later Cancel leaves the confirmed edit flagged.
  open();
  click(dlg.thePeriod[1]);
  click(dlg.cmdOK);
  open();
  click(dlg.thePeriod[2]);
  click(dlg.cmdCancel);
  EXPECT_EQ(state.period_type, 1);
  EXPECT_TRUE(state.period_changed);
}

TEST_F(PeriodTest, EscapeCancels) {
  open();
  click(dlg.thePeriod[2]);
  QTest::keyClick(dlg.Year, Qt::Key_Escape);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(state.period_type, 0);
}

TEST_F(PeriodTest, CloseCommandCancels) {
  open();
  click(dlg.thePeriod[2]);
  // OK would refuse this text with a message; closing skips the check.
  type_into(dlg.Year, "20x7");
  dlg.close();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(state.period_type, 0);
  EXPECT_EQ(state.episode_year, "1990");
  EXPECT_FALSE(state.period_changed);
}

TEST_F(PeriodTest, IndexOutsideItsGroupIsLoggedAndOpeningGoesOn) {
  // The month buttons end at index 11, so 12 has no button. Day type 1 and the year show that the
  // rest is still filled in, while monthindex keeps the 12.
  state.month_no = 12;
  state.day_type = 1;
  open();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(logged("*****************Period Error 340 "));
  EXPECT_TRUE(dlg.aweek[1]->isChecked());
  EXPECT_EQ(text_of(dlg.Year), "1990");
  EXPECT_EQ(dlg.monthindex, 12);
}

TEST_F(PeriodTest, ReopeningAfterCancelShowsTheState) {
  open();
  click(dlg.thePeriod[2]);
  click(dlg.cmdCancel);
  open();
  EXPECT_TRUE(dlg.thePeriod[0]->isChecked());
  EXPECT_EQ(dlg.periodindex, 0);
}

}  // namespace
}  // namespace cv::test
