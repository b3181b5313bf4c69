// The nine dialogs as the main window's Advanced options menu reaches them.
#include "dialogs/inputs/advanced_dialogs.h"

#include <QMainWindow>

#include "input_fixture.h"

namespace cv::test {
namespace {

// Walks the dialogs by index, so the two tables must stay in the order that AdvancedDialogs uses.
TEST_F(InputDialogTest, MenuElementsOpenTheirDialogsOnce) {
  const char* forms[] = {"geoalloc", "frmtemporal", "frmgrow",  "frmEquip", "frmTech",
                         "Emiss",    "Deterior",    "frmActiv", "frmoptout"};
  const char* captions[] = {"Geographic Allocation",
                            "Temporal Allocation",
                            "Growth",
                            "Equipment Population",
                            "Phase In",
                            "EmissionFactors",
                            "Deterioration Factors",
                            "Activity",
                            "Optional Output"};
  // Declared before the set, so the set is destroyed first and its dialogs go while their window
  // still exists.
  auto main = std::make_unique<QMainWindow>();
  AdvancedDialogs set(
      sv, [](QWidget*) { return std::make_unique<ScriptedChooser>(); }, main.get());
  for (int i = 0; i < AdvancedDialogs::count; ++i) {
    FileListDialog* d = set.dialog(i);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->objectName(), forms[i]);
    EXPECT_EQ(d->windowTitle(), captions[i]);
    EXPECT_EQ(d->parentWidget(), main.get());
    EXPECT_FALSE(d->isModal());
    // Both sides are truth values: the chooser must be null at index 7 and must exist at the other
    // eight.
    EXPECT_EQ(set.chooser(i) == nullptr, i == 7) << "only the activity dialog has no chooser";
    set.open(i);
    EXPECT_TRUE(d->isVisible());
  }
  // Every dialog stays open beside the others; opening again keeps the object.
  set.open(0);
  // Still nine after dialog 0 was opened a second time, so opening again made no new object.
  EXPECT_EQ(main->findChildren<FileListDialog*>().size(), 9);
  for (int i = 0; i < AdvancedDialogs::count; ++i) EXPECT_TRUE(set.dialog(i)->isVisible());
  // One past the last index gives null and is not an error.
  EXPECT_EQ(set.dialog(9), nullptr);
  set.open(-1);  // ignored
}

TEST_F(InputDialogTest, TheSetOutlivesOrPrecedesItsWindow) {
  auto main = std::make_unique<QMainWindow>();
  {
    AdvancedDialogs set(
        sv, [](QWidget*) { return std::make_unique<ScriptedChooser>(); }, main.get());
    // One dialog is open when the set goes, so its destructor must remove shown dialogs as well.
    set.open(5);
  }
  EXPECT_TRUE(main->findChildren<FileListDialog*>().empty());
  auto set = std::make_unique<AdvancedDialogs>(
      sv, [](QWidget*) { return std::make_unique<ScriptedChooser>(); }, main.get());
  main.reset();  // the window deletes the dialogs first
  // The dialogs are children of the window and die with it. The set must notice this and return
  // null, or its own destructor would delete them twice.
  EXPECT_EQ(set->dialog(0), nullptr);
}

}  // namespace
}  // namespace cv::test
