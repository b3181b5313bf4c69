// The emission factor dialog, and through it what both factor dialogs share:
// nine fields, the pollutant menu, Enter in a field acting as OK, and
// emfac_changed set by every edit and by the opening itself.
#include "dialogs/inputs/emiss.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "base/text.h"
#include "input_fixture.h"

namespace cv::test {
namespace {

// The number is also the place in emfac_files: field_name(5) gives df_emfac5, the field for
// emfac_files[5].
QString field_name(int k) {
  return "df_emfac" + QString::number(k);
}

// Fills places 0 and 1 and leaves seven empty, so the tests can tell loaded fields from blank
// ones.
class EmissTest : public DialogTest<Emiss> {
 protected:
  void SetUp() override {
    InputDialogTest::SetUp();
    s.emfac_files[0] = data("emsfac/thc.emf");
    s.emfac_files[1] = data("emsfac/co.emf");
    make();  // opened by each test: the opening itself marks the files
  }
  // Gives null when no action has the name, which the layout test asserts before using the result.
  QAction* menu_item(int k) { return d->findChild<QAction*>("mnuDF" + QString::number(k)); }
};

TEST_F(EmissTest, LayoutOfFieldsCaptionsAndMenu) {
  d->open_dialog();
  EXPECT_EQ(d->windowTitle(), "EmissionFactors");
  // The label names skip 3 and 7, so they cannot be worked out from the field number and are
  // listed.
  const char* labels[] = {"Label1", "Label2", "Label4",  "Label5", "Label6",
                          "Label8", "Label9", "Label10", "Label11"};
  const char* captions[] = {"THC Exh",   "CO Exhaust", "NOX Exh",  "PM Exhaust", "BSFC",
                            "Crankcase", "Refueling",  "Spillage", "Diurnal"};
  const char* items[] = {"&THC exhaust", "&CO exhaust", "&NOX exhaust", "&PM exhaust", "&BSFC",
                         "C&rankcase",   "Re&fueling",  "&Spillage",    "&Diurnal"};
  for (int k = 0; k < 9; ++k) {
    auto* label = control<QLabel>(d.get(), labels[k]);
    ASSERT_TRUE(label);
    EXPECT_EQ(shown(label->text()), captions[k]);
    EXPECT_EQ(label->buddy(), control<QLineEdit>(d.get(), field_name(k)));
    ASSERT_TRUE(menu_item(k));
    EXPECT_EQ(menu_item(k)->text(), items[k]);
  }
  auto* menu = control<QMenu>(d.get(), "mnuadel");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->title(), "&Add/Change files");
  EXPECT_EQ(menu->actions().size(), 9);
  EXPECT_NE(d->findChild<QMenuBar*>(), nullptr);
  // OK is not the default button, so Enter in a field has to reach it by another way.
  EXPECT_FALSE(d->ok_button()->isDefault());
  EXPECT_EQ(text_of(d.get(), "df_emfac0"), s.emfac_files[0]);
  EXPECT_EQ(text_of(d.get(), "df_emfac8"), "");
}

TEST_F(EmissTest, CancelLeavesTheMarkAsItWasBeforeTheOpening) {
  auto before = s.emfac_files;
  // Cleared first, so that the mark seen after the opening can come only from the opening.
  s.emfac_changed = false;
  d->open_dialog();
  EXPECT_TRUE(s.emfac_changed);  // the filling counts as an edit
  cancel();
  EXPECT_EQ(s.emfac_files, before);
  // Cancel puts back the mark saved before the opening. In the second half that saved mark is
  // already true from the OK, so the same rule leaves it true.
  EXPECT_FALSE(s.emfac_changed);
  // An OK's mark stays through a later Cancel.
  d->open_dialog();
  ok();
  d->open_dialog();
  cancel();
  EXPECT_TRUE(s.emfac_changed);
}

TEST_F(EmissTest, OpeningWithNoFilesMarksThemToo) {
  // A QLineEdit does not signal a change when an empty text replaces an empty one, so the mark
  // cannot depend on that signal alone.
  s.emfac_files = {};
  d->open_dialog();
  EXPECT_TRUE(s.emfac_changed);
}

TEST_F(EmissTest, TypingMarksTheFiles) {
  d->open_dialog();
  // Cleared after the opening, which has set it already.
  s.emfac_changed = false;
  QTest::keyClicks(control<QLineEdit>(d.get(), "df_emfac4"), "x");
  EXPECT_TRUE(s.emfac_changed);
}

TEST_F(EmissTest, TwoMissingFilesOkReportsTheLowerIndexOnly) {
  d->open_dialog();
  // Field 7 is filled before field 3, so the report of 3 shows that the order is that of the
  // index, not that of the edits.
  set_text(d.get(), "df_emfac7", data("emsfac/spill.emf"));
  set_text(d.get(), "df_emfac3", data("emsfac/pm.emf"));
  ok();
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(texts(), std::vector<std::string>{data("emsfac/pm.emf") + " does not exist"});
  // Called directly, the test stops at the same file again and adds one message, not one for each
  // missing file.
  d->testexist();
  EXPECT_EQ(texts().size(), 2u);
  EXPECT_EQ(texts()[1], data("emsfac/pm.emf") + " does not exist");
  // An empty field is passed over, so the next missing file, in field 7, is now reported.
  set_text(d.get(), "df_emfac3", "");
  ok();
  EXPECT_EQ(texts().back(), data("emsfac/spill.emf") + " does not exist");
}

TEST_F(EmissTest, EmptyFieldsAreStoredEmpty) {
  d->open_dialog();
  set_text(d.get(), "df_emfac0", "");
  set_text(d.get(), "df_emfac2", data("EMSFAC/NOX.EMF"));
  ok();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(s.emfac_files[0], "");
  // The untouched field keeps its file when its neighbours are emptied and filled.
  EXPECT_EQ(s.emfac_files[1], data("emsfac/co.emf"));
  EXPECT_EQ(s.emfac_files[2], data("EMSFAC/NOX.EMF"));
}

TEST_F(EmissTest, EnterInAnyFieldActsAsOk) {
  for (int k = 0; k < 9; ++k) {
    d->open_dialog();
    set_text(d.get(), "df_emfac5", data("emsfac/crank.emf"));  // missing
    // The missing file is in field 5 whichever field has the focus, so Enter must test the whole
    // dialog. Each round adds one message, hence k + 1.
    QTest::keyClick(control<QLineEdit>(d.get(), field_name(k)), Qt::Key_Return);
    EXPECT_TRUE(d->isVisible()) << k;
    EXPECT_EQ(texts().size(), static_cast<size_t>(k + 1)) << k;
    set_text(d.get(), "df_emfac5", data("emsfac/nox.emf"));
    // Qt has separate codes for the main Return key and the keypad's Enter; both must act as OK.
    QTest::keyClick(control<QLineEdit>(d.get(), field_name(k)), Qt::Key_Enter);
    EXPECT_FALSE(d->isVisible()) << k;
    EXPECT_EQ(s.emfac_files[5], data("emsfac/nox.emf"));
  }
}

TEST_F(EmissTest, EveryMenuItemPicksForItsPollutant) {
  const char* names[] = {"THC exhaust", "CO exhaust", "NOX exhaust", "PM exhaust", "BSFC",
                         "Crankcase",   "Refueling",  "Spillage",    "Diurnal"};
  d->open_dialog();
  for (int k = 0; k < 9; ++k) {
    wander();
    // The opening and the previous round have set the mark, so it is cleared for each pick to
    // count by itself.
    s.emfac_changed = false;
    chooser.setNextFileName(data("emsfac/picked" + std::to_string(k)));
    menu_item(k)->trigger();
    // The chooser keeps its earlier calls, so round k finds its own at index k.
    ASSERT_EQ(chooser.shows.size(), static_cast<size_t>(k + 1));
    expect_pick(chooser.shows[k], std::string("Select a ") + names[k] + " file",
                "All files (*.*)|*.*", 1, join_path(s.data_dir, "emsfac"));
    EXPECT_EQ(text_of(d.get(), field_name(k)), data("emsfac/picked" + std::to_string(k)));
    EXPECT_TRUE(s.emfac_changed);
    EXPECT_TRUE(at_program_dir());
  }
  // The picked files do not exist, yet nothing is reported before OK.
  EXPECT_TRUE(host.messages.empty()) << "a pick runs no test";
}

TEST_F(EmissTest, TheDirectoryIsRestoredAlsoAfterACancel) {
  d->open_dialog();
  wander();
  chooser.setNextCancel();
  menu_item(2)->trigger();
  EXPECT_TRUE(at_program_dir());
  // Place 2 was empty at the start, and a cancelled choice leaves it so.
  EXPECT_EQ(text_of(d.get(), "df_emfac2"), "");
}

}  // namespace
}  // namespace cv::test
