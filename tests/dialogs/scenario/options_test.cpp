/*
 * Drives the Options dialog as a user would and compares its fields, messages and the shared
 * scenario state. Opening copies the scenario's strings into the fields, OK (Command1) checks them
 * and writes them back, and Cancel (Command2), Escape or closing the window drops them. Two
 * pointers in the dialog matter throughout: focus is the field counted as current, which need not
 * be the one with the keyboard focus, and errobj is the field that OK refused. The changed flags
 * are set as soon as a field's text changes, even by the filling at opening, so cancelling has to
 * put them back.
 */
#include "dialogs/scenario/options.h"

#include <QApplication>
#include <QTest>

#include "scenario_fixture.h"

namespace cv::test {
namespace {

class OptionsTest : public ScenarioTest {
 protected:
  // The dialog member is built before this body runs, so these values reach the fields only
  // through open(), and a test can still alter the state before that. They all lie within the
  // accepted ranges and 60 <= 75 <= 84 holds, so OK accepts them unchanged and a test that spoils
  // one field gets messages about that field only.
  OptionsTest() {
    state.title1str = "First title";
    state.title2str = "Second title";
    state.fulrvpstr = "9.0";
    state.pcoxygenstr = "2";
    state.so2gasstr = "0.03";
    state.so2dieselstr = "0.33";
    state.so2cngstr = "0.003";
    state.mintempstr = "60";
    state.maxtempstr = "84";
    state.avgtempstr = "75";
    state.altitudestr = "LOW";
    state.stage2str = "25";
    // While this is false the field shows 0 instead of the 25 above.
    state.stage2_active = true;
  }
  void open() { open_window(dlg); }
  Options dlg{sv};
};

TEST_F(OptionsTest, OpeningFillsTheFieldsAndCountsAsChanges) {
  open();
  EXPECT_EQ(text_of(dlg.Titleone), "First title");
  EXPECT_EQ(text_of(dlg.fulrvp), "9.0");
  EXPECT_EQ(text_of(dlg.cngsulfur), "0.003");
  EXPECT_EQ(text_of(dlg.Maxtemp), "84");
  EXPECT_EQ(text_of(dlg.Stage2), "25");
  EXPECT_TRUE(dlg.altitude[1]->isChecked());
  EXPECT_TRUE(state.options_changed);
  EXPECT_TRUE(state.stage2_changed);
  EXPECT_EQ(dlg.focus, dlg.Maxtemp);  // the last filled field that a change makes current
  EXPECT_EQ(dlg.windowTitle(), "Options");
}

// Putting empty text into an empty field is no change, so the fuel fields leave their flag clear
// and no field becomes current. An inactive Stage II is shown as "0", which does differ from the
// empty field, and so both Stage II flags are set.
TEST_F(OptionsTest, EmptyFuelValuesAtOpeningSetNoOptionsFlag) {
  state = Scenario{};
  state.stage2_active = false;
  open();
  EXPECT_FALSE(state.options_changed);
  EXPECT_EQ(text_of(dlg.Stage2), "0");
  EXPECT_TRUE(state.stage2_changed);
  EXPECT_TRUE(state.stage2_active);
  EXPECT_EQ(dlg.focus, nullptr);
}

// The temperatures sit on their limits: -40 and 120 are the ends of the accepted range, and the
// average equals the maximum.
TEST_F(OptionsTest, OkStoresTheFieldsAndRefreshesTheStatus) {
  open();
  type_into(dlg.Titleone, "New title");
  type_into(dlg.Mintemp, "-40");
  type_into(dlg.Maxtemp, "120");
  type_into(dlg.Avgtemp, "120");
  click(dlg.altitude[0]);
  click(dlg.Command1);
  // gtest evaluates the streamed part only on failure, when the list has a front element.
  EXPECT_TRUE(messages().empty()) << messages().front();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(state.title1str, "New title");
  EXPECT_EQ(state.mintempstr, "-40");
  EXPECT_EQ(state.avgtempstr, "120");
  EXPECT_EQ(state.altitudestr, "HIGH");
  EXPECT_EQ(state.stage2str, "25");
  EXPECT_EQ(shell.status_shown, 1);
  EXPECT_EQ(dlg.errobj, nullptr);
}

struct FieldCase {
  // Object name of the line edit, looked up with findChild; a name that matches nothing stops the
  // test at its ASSERT.
  const char* field;
  const char* text;
  const char* message;  // "" when accepted
};

class OptionsFieldTest : public OptionsTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(OptionsFieldTest, OkChecksTheRange) {
  open();
  auto* field = dlg.findChild<QLineEdit*>(GetParam().field);
  ASSERT_NE(field, nullptr);
  // setText replaces the text without moving the keyboard focus, so the field need not be entered
  // or left before OK is clicked.
  field->setText(GetParam().text);
  click(dlg.Command1);
  const std::string expected = GetParam().message;
  if (expected.empty()) {
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(dlg.isVisible());
  } else {
    // Exactly one message: the other fields still hold the accepted values of the fixture.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], expected);
    EXPECT_EQ(host.messages[0].title, state.app_title);
    // The text as typed stays, selected, in the field that has the focus.
    EXPECT_EQ(text_of(field), GetParam().text);
    EXPECT_EQ(field->selectedText(), field->text());
    EXPECT_EQ(dlg.focusWidget(), field);
    EXPECT_EQ(dlg.errobj, field);
    EXPECT_TRUE(dlg.isVisible());
    // OK stays refused until the text is corrected.
    click(dlg.Command1);
    // The second click must report again, which shows that the refusal depends on the text and is
    // not given just once.
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_TRUE(dlg.isVisible());
  }
}

// The limits belong to the range: 16 passes and 5.99 does not. Spaces around a number and
// exponents are accepted, so " 5 " is 5 and "5E-2" is 0.05, but "0.1abc" is refused whole and not
// read as 0.1. An empty field is an error for the fuel RVP and allowed for the gas sulfur.
// Messages quote text that is not a number and show a number without quotes.
INSTANTIATE_TEST_SUITE_P(
    Fields, OptionsFieldTest,
    ::testing::Values(FieldCase{"fulrvp", "abc",
                                "Fuel RVP for gas must be a number from 6 to 16; \"abc\" "
                                "is not a number."},
                      FieldCase{"fulrvp", "16", ""},
                      FieldCase{"fulrvp", "5.99",
                                "Fuel RVP for gas must be a number from 6 to 16; 5.99 is "
                                "outside that range."},
                      FieldCase{"fulrvp", "",
                                "Fuel RVP for gas must be a number from 6 to 16; the field "
                                "is empty."},
                      FieldCase{"pcoxygen", " 5 ", ""},
                      FieldCase{"pcoxygen", "5.1",
                                "Oxygen weight % must be a number from 0 to 5; 5.1 is "
                                "outside that range."},
                      FieldCase{"pcoxygen", "7",
                                "Oxygen weight % must be a number from 0 to 5; 7 is outside "
                                "that range."},
                      FieldCase{"so2gas", "", ""},
                      FieldCase{"so2gas", "0.9",
                                "Gas Sulfur % must be a number from 0 to 0.5; 0.9 is "
                                "outside that range."},
                      // Text that is not a number never counts as 0.
                      FieldCase{"so2gas", "****",
                                "Gas Sulfur % must be a number from 0 to 0.5; \"****\" is "
                                "not a number."},
                      FieldCase{"so2gas", "0.1abc",
                                "Gas Sulfur % must be a number from 0 to 0.5; \"0.1abc\" "
                                "is not a number."},
                      FieldCase{"so2gas", "5E-2", ""},
                      FieldCase{"so2diesel", "0.51",
                                "Diesel Sulfur % must be a number from 0 to 0.5; 0.51 is "
                                "outside that range."},
                      FieldCase{"cngsulfur", "9",
                                "CNG/LPG Sulfur % must be a number from 0 to 0.5; 9 is "
                                "outside that range."},
                      FieldCase{"Mintemp", "-41",
                                "Minimum temp (F) must be a number from -40 to 120; -41 is "
                                "outside that range."},
                      FieldCase{"Mintemp", "-50",
                                "Minimum temp (F) must be a number from -40 to 120; -50 is "
                                "outside that range."},
                      FieldCase{"Maxtemp", "120.5",
                                "Maximum temp (F) must be a number from -40 to 120; 120.5 "
                                "is outside that range."},
                      FieldCase{"Stage2", "100", ""},
                      FieldCase{"Stage2", "150",
                                "Stage II Control % must be a number from 0 to 100; 150 is "
                                "outside that range."},
                      FieldCase{"Stage2", "-1",
                                "Stage II Control % must be a number from 0 to 100; -1 is "
                                "outside that range."}));

// Each value is within -40 to 120, so only the order is wrong. 50 is above 40, which gives the
// first message, and 45 is neither at least 50 nor at most 40, which gives the second. The first
// does not stop the second check, unlike a range error, which ends the checking.
TEST_F(OptionsTest, TemperatureOrderGivesBothMessages) {
  open();
  dlg.Mintemp->setText("50");
  dlg.Maxtemp->setText("40");
  dlg.Avgtemp->setText("45");
  click(dlg.Command1);
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"Minimum temp (F) must not be greater than Maximum temp (F)",
                                      "Average must be between Minimum and Maximum"}));
  EXPECT_TRUE(dlg.isVisible());
  // The later message decides which field is marked and gets the focus.
  EXPECT_EQ(dlg.errobj, dlg.Avgtemp);
  EXPECT_EQ(dlg.focusWidget(), dlg.Avgtemp);
  EXPECT_EQ(dlg.Avgtemp->selectedText(), "45");
  // Nothing is stored when OK is refused, not even a field that has no range error.
  EXPECT_EQ(state.mintempstr, "60");
}

// An average equal to the maximum counts as between the two: 90 with 40 and 90.
TEST_F(OptionsTest, AverageOnTheBoundsIsAccepted) {
  open();
  dlg.Mintemp->setText("40");
  dlg.Maxtemp->setText("90");
  dlg.Avgtemp->setText("90");
  click(dlg.Command1);
  EXPECT_TRUE(messages().empty());
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(state.maxtempstr, "90");
}

TEST_F(OptionsTest, LeavingAValidatedFieldChecksIt) {
  open();
  // Getting the focus makes this field current, and leaving it then checks it.
  dlg.fulrvp->setFocus();
  // Puts the cursor behind the text, so that the 9 is added to "9.0" instead of replacing or
  // splitting it.
  QTest::keyClick(dlg.fulrvp, Qt::Key_End);
  QTest::keyClicks(dlg.fulrvp, "9");  // 9.09 is fine
  QTest::keyClick(dlg.fulrvp, Qt::Key_Tab);
  EXPECT_TRUE(messages().empty());
  type_into(dlg.pcoxygen, "7");
  QTest::keyClick(dlg.pcoxygen, Qt::Key_Tab);
  ASSERT_EQ(messages(), std::vector<std::string>{
                            "Oxygen weight % must be a number from 0 to 5; 7 is outside that "
                            "range."});
  EXPECT_EQ(text_of(dlg.pcoxygen), "7");
  EXPECT_TRUE(dlg.isVisible());
  // The focus goes on as the user moved it.
  EXPECT_NE(dlg.focusWidget(), dlg.pcoxygen);
}

// Mintemp becomes current when Tab enters it, so the sulfur field is no longer the one checked
// when the focus moves on. The 9 is found only when OK goes through the fields.
TEST_F(OptionsTest, CngSulfurIsNotCheckedOnLeavingButOnOk) {
  open();
  type_into(dlg.cngsulfur, "9");
  QTest::keyClick(dlg.cngsulfur, Qt::Key_Tab);  // into Mintemp, which checks itself when left
  EXPECT_TRUE(messages().empty());
  click(dlg.Command1);
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "CNG/LPG Sulfur % must be a number from 0 to 0.5; 9 is outside that "
                            "range."});
  EXPECT_EQ(text_of(dlg.cngsulfur), "9");
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(OptionsTest, CancelKeepsTheMembersAndTheFlagsOfTheOpening) {
  state.options_changed = true;  // an earlier OK
  // The flags start out different from each other, so that Cancel has to bring back the value each
  // had before the opening. Clearing both would lose the earlier edit, and leaving both alone
  // would keep the Stage II flag that the filling has set.
  state.stage2_changed = false;
  open();
  type_into(dlg.Titleone, "Changed");
  type_into(dlg.fulrvp, "12");
  type_into(dlg.Stage2, "30");
  click(dlg.Command2);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(state.title1str, "First title");
  EXPECT_EQ(state.fulrvpstr, "9.0");
  EXPECT_EQ(state.stage2str, "25");
  EXPECT_TRUE(state.options_changed);  // the earlier OK's edit is still written
  EXPECT_FALSE(state.stage2_changed);
  EXPECT_TRUE(state.stage2_active);
  EXPECT_EQ(shell.status_shown, 0);
}

TEST_F(OptionsTest, CancelOfAFirstOpeningLeavesEveryFlagClear) {
  // Opening with an inactive Stage II switches it on, so this flag too has to be put back by
  // Cancel.
  state.stage2_active = false;
  open();
  ASSERT_TRUE(state.options_changed);  // the filling counts as a change
  type_into(dlg.Stage2, "30");
  QTest::keyClick(dlg.Stage2, Qt::Key_Escape);
  EXPECT_FALSE(state.options_changed);
  EXPECT_FALSE(state.stage2_changed);
  EXPECT_FALSE(state.stage2_active);
}

TEST_F(OptionsTest, EscapeCancels) {
  open();
  type_into(dlg.so2gas, "0.4");
  QTest::keyClick(dlg.so2gas, Qt::Key_Escape);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(state.so2gasstr, "0.03");
  // The filling at opening had set this flag; Escape takes it back along with the typed 0.4.
  EXPECT_FALSE(state.options_changed);
}

// Both kinds of error are present, 99 outside its range and a minimum of 90 above a maximum of 40,
// yet closing the window reports neither and stores nothing.
TEST_F(OptionsTest, CloseCommandCancels) {
  open();
  dlg.fulrvp->setText("99");
  dlg.Mintemp->setText("90");
  dlg.Maxtemp->setText("40");
  dlg.close();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(state.fulrvpstr, "9.0");
  EXPECT_EQ(state.mintempstr, "60");
  EXPECT_EQ(state.maxtempstr, "84");
  EXPECT_FALSE(state.options_changed);
  EXPECT_EQ(shell.status_shown, 0);
}

// The stored 40 is not shown while Stage II is inactive, and OK writes back what the field shows.
// The 40 is therefore replaced by 0 even though the user typed nothing.
TEST_F(OptionsTest, StageTwoShowsZeroWhenInactiveAndOkMakesItActive) {
  state.stage2_active = false;
  state.stage2str = "40";
  open();
  EXPECT_EQ(text_of(dlg.Stage2), "0");
  click(dlg.Command1);
  EXPECT_EQ(state.stage2str, "0");
  EXPECT_TRUE(state.stage2_active);
}

// The same dialog object is opened twice, so the second opening must show what OK stored and not
// the title the fixture began with.
TEST_F(OptionsTest, ReopeningShowsTheStoredValues) {
  open();
  type_into(dlg.Titletwo, "Again");
  click(dlg.Command1);
  open();
  EXPECT_EQ(text_of(dlg.Titletwo), "Again");
  EXPECT_TRUE(state.options_changed);
}

struct AltitudeCase {
  const char* value;
  bool low;
};

class OptionsAltitudeTest : public OptionsTest,
                            public ::testing::WithParamInterface<AltitudeCase> {};

// Case and surrounding spaces do not matter, but the whole word does: "  low  " is low, while "L"
// and an empty value count as high. OK writes the plain form back, so "  low  " becomes "LOW" and
// "L" becomes "HIGH".
TEST_P(OptionsAltitudeTest, LowOnlyForTheWordLow) {
  state.altitudestr = GetParam().value;
  open();
  EXPECT_EQ(dlg.altitude[1]->isChecked(), GetParam().low);
  EXPECT_EQ(dlg.altitude[0]->isChecked(), !GetParam().low);
  click(dlg.Command1);
  EXPECT_EQ(state.altitudestr, GetParam().low ? "LOW" : "HIGH");
}

INSTANTIATE_TEST_SUITE_P(Values, OptionsAltitudeTest,
                         ::testing::Values(AltitudeCase{"  low  ", true}, AltitudeCase{"LOW", true},
                                           AltitudeCase{"", false}, AltitudeCase{"L", false},
                                           AltitudeCase{"HIGH", false}));

}  // namespace
}  // namespace cv::test

namespace cv::test {
namespace {

// Filling the fields again here would put "First title" over what the user has typed.
TEST_F(OptionsTest, OpeningAnOpenDialogOnlyRaisesIt) {
  open();
  type_into(dlg.Titleone, "Typed");
  dlg.open_dialog();
  EXPECT_EQ(text_of(dlg.Titleone), "Typed");
  EXPECT_TRUE(dlg.isVisible());
}

}  // namespace
}  // namespace cv::test

namespace cv::test {
namespace {

// The field rules: which event makes a field current, and what a change of
// its text sets.
struct RuleCase {
  const char* field;
  // Whether receiving the keyboard focus is enough to make the field the dialog's current one.
  bool current_on_focus;
  // Whether a change of the text makes it current instead.
  bool current_on_change;
  bool sets_options_changed;
  // Stands for stage2_changed and stage2_active together, which a change sets as a pair.
  bool sets_stage2_flags;
};

class OptionsRuleTest : public OptionsTest, public ::testing::WithParamInterface<RuleCase> {
 protected:
  // Opens with nothing to fill in, so that all the flags a test sees afterwards come from its own
  // steps. The two assertions confirm that start.
  void open_blank() {
    state = Scenario{};
    state.stage2_active = true;  // an empty Stage II value: opening changes nothing
    open();
    ASSERT_FALSE(state.options_changed);
    ASSERT_FALSE(state.stage2_changed);
  }
};

TEST_P(OptionsRuleTest, FocusAndChangeFollowTheTable) {
  open_blank();
  // It had to be true for the opening, since an inactive Stage II would have been filled with "0".
  // It is cleared now so that the typing can be seen to set it.
  state.stage2_active = false;
  auto* field = dlg.findChild<QLineEdit*>(GetParam().field);
  ASSERT_NE(field, nullptr);
  dlg.focus = nullptr;
  field->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(dlg.focus, GetParam().current_on_focus ? field : nullptr);
  // Cleared again so that a field made current by the focus is not mistaken for one made current
  // by the typing.
  dlg.focus = nullptr;
  QTest::keyClicks(field, "1");
  EXPECT_EQ(dlg.focus, GetParam().current_on_change ? field : nullptr);
  EXPECT_EQ(state.options_changed, GetParam().sets_options_changed);
  EXPECT_EQ(state.stage2_changed, GetParam().sets_stage2_flags);
  EXPECT_EQ(state.stage2_active, GetParam().sets_stage2_flags);
}

// Only cngsulfur and Maxtemp become current through a change, which is why filling the fields
// leaves Maxtemp current. Although cngsulfur is a fuel value, it does not set options_changed as
// the other four do. Stage2 and the titles never become current.
INSTANTIATE_TEST_SUITE_P(Fields, OptionsRuleTest,
                         ::testing::Values(RuleCase{"fulrvp", true, false, true, false},
                                           RuleCase{"pcoxygen", true, false, true, false},
                                           RuleCase{"so2gas", true, false, true, false},
                                           RuleCase{"so2diesel", true, false, true, false},
                                           RuleCase{"cngsulfur", false, true, false, false},
                                           RuleCase{"Mintemp", true, false, false, false},
                                           RuleCase{"Maxtemp", false, true, false, false},
                                           RuleCase{"Avgtemp", true, false, false, false},
                                           RuleCase{"Stage2", false, false, false, true},
                                           RuleCase{"Titleone", false, false, false, false},
                                           RuleCase{"Titletwo", false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.field); });

// The check on leaving looks at dlg.focus, not at the widget that loses the focus. Clicking into
// Maxtemp leaves cngsulfur current, so the Tab out of Maxtemp reports the sulfur value of 9 while
// the 84 in Maxtemp is in order.
TEST_F(OptionsTest, LeavingAFieldChecksTheCurrentFieldNotTheOneLeft) {
  open();
  type_into(dlg.cngsulfur, "9");  // current now, but not checked when left
  QTest::mouseClick(dlg.Maxtemp, Qt::LeftButton);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(dlg.focus, dlg.cngsulfur);  // Maxtemp becomes current only by a change
  QTest::keyClick(dlg.Maxtemp, Qt::Key_Tab);
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "CNG/LPG Sulfur % must be a number from 0 to 0.5; 9 is outside that "
                            "range."});
  EXPECT_EQ(text_of(dlg.cngsulfur), "9");
  EXPECT_EQ(text_of(dlg.Maxtemp), "84");
}

// Three values are wrong: 9 is above 5 for the oxygen, 9 is above 0.5 for the diesel sulfur, and
// 100 is above the maximum temperature of 84. Only the oxygen is reported, so the other two come
// to light on later clicks of OK.
TEST_F(OptionsTest, CheckAllStopsAtTheFirstFieldOutOfRange) {
  open();
  dlg.pcoxygen->setText("9");
  dlg.so2diesel->setText("9");
  dlg.Mintemp->setText("100");  // above the maximum as well
  click(dlg.Command1);
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "Oxygen weight % must be a number from 0 to 5; 9 is outside that "
                            "range."});
  EXPECT_EQ(dlg.errobj, dlg.pcoxygen);
  EXPECT_EQ(text_of(dlg.so2diesel), "9");
  EXPECT_TRUE(dlg.isVisible());
}

// This field is checked when left, and closing the dialog takes the focus from it, so both ways of
// closing must keep that check from reporting the 99.
TEST_F(OptionsTest, ClosingWithABadValueInTheFocusedFieldChecksNothing) {
  open();
  type_into(dlg.fulrvp, "99");
  QTest::keyClick(dlg.fulrvp, Qt::Key_Escape);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(state.fulrvpstr, "9.0");
  // Opening fills the field with 9.0 again, so the second round also starts from the stored value.
  open();
  type_into(dlg.fulrvp, "99");
  dlg.close();
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(state.fulrvpstr, "9.0");
}

}  // namespace
}  // namespace cv::test

namespace cv::test {
namespace {

TEST_F(OptionsTest, ReopeningStartsAtTheFirstFieldAgain) {
  open();
  QTest::mouseClick(dlg.Mintemp, Qt::LeftButton);
  // Makes sure that the click moved the current field away from Maxtemp; otherwise the last check
  // could pass without the reopening having reset anything.
  ASSERT_EQ(dlg.focus, dlg.Mintemp);
  click(dlg.Command2);
  open();
  // The keyboard focus and the current field are reset separately: the cursor starts in the first
  // title while dlg.focus points to Maxtemp.
  EXPECT_EQ(dlg.focusWidget(), dlg.Titleone);
  EXPECT_EQ(dlg.focus, dlg.Maxtemp);  // as the opening left it
}

}  // namespace
}  // namespace cv::test
