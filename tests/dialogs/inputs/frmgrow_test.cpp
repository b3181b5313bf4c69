// The growth dialog: Add, Delete, Select and Replace, a file allowed twice,
// and Replace acting on the position selected in an earlier opening.
#include "dialogs/inputs/frmgrow.h"

#include <memory>

#include "base/text.h"
#include "input_fixture.h"

namespace cv::test {
namespace {

// Runs the growth dialog on three files and checks s.growth_files after OK or Cancel. Edits stay
// in lstGrow until OK stores them and raises s.growth_changed. Selecting a row records its
// position in s.growth_sel_index, and Replace works on that stored position, which outlives the
// window, not on the row current in the list. A successful Replace also hides the caption and
// disables the field until a row is selected again.
class GrowthTest : public DialogTest<frmgrow> {
 protected:
  void SetUp() override {
    InputDialogTest::SetUp();
    s.growth_files = {data("growth/a.grw"), data("growth/b.grw"), data("growth/c.grw")};
    make_open();
  }
  void add_picked(const std::string& path) {
    chooser.setNextFileName(path);
    click(d.get(), "CmdAdd");
  }
  QLabel* caption() { return control<QLabel>(d.get(), "current_label"); }
  QLineEdit* field() { return control<QLineEdit>(d.get(), "txtgrow"); }
};

TEST_F(GrowthTest, ListsTheFilesAndOkStoresThemAndSetsTheFlag) {
  EXPECT_EQ(d->windowTitle(), "Growth");
  EXPECT_EQ(shown(caption()->text()), "Current Selection");
  EXPECT_EQ(lines_of(d.get(), "lstGrow"), s.growth_files);
  EXPECT_EQ(text_of(d.get(), "txtgrow"), "");
  auto before = s.growth_files;
  ok();
  EXPECT_EQ(s.growth_files, before);
  // The flag means that the list was confirmed, not that it differs: nothing was edited here.
  EXPECT_TRUE(s.growth_changed);
}

TEST_F(GrowthTest, SelectingTwoEntriesTakesTheLastAndFocusesTheField) {
  click_row(d.get(), "lstGrow", 0);
  click(d.get(), "CmdAdd");  // a cancelled pick
  add_picked(data("growth/d.grw"));
  ASSERT_EQ(lines_of(d.get(), "lstGrow").size(), 4u);
  click_row(d.get(), "lstGrow", 3);
  // Row 3 was clicked first and row 1 second, yet the field shows row 3. The selected entry lowest
  // in the list wins, not the latest click.
  click_row(d.get(), "lstGrow", 1, Qt::ControlModifier);
  EXPECT_EQ(text_of(d.get(), "txtgrow"), data("growth/d.grw"));
  EXPECT_EQ(s.growth_sel_index, 3);
  EXPECT_EQ(d->focusWidget(), field());
}

TEST_F(GrowthTest, ReplaceWithAnEmptyFieldDoesNothing) {
  click(d.get(), "Replace");
  EXPECT_TRUE(caption()->isVisible());
  EXPECT_TRUE(field()->isEnabled());
  EXPECT_EQ(lines_of(d.get(), "lstGrow"), s.growth_files);
}

TEST_F(GrowthTest, ReplaceHidesTheCaptionAndTakesTheFieldOutOfUseUntilSelect) {
  click_row(d.get(), "lstGrow", 1);
  set_text(d.get(), "txtgrow", data("GROWTH/D.GRW"));
  QSize size = d->size();
  click(d.get(), "Replace");
  EXPECT_TRUE(host.messages.empty());
  // Qt posts layout changes as events, so the size is compared only after they have run. Hiding
  // the caption must not resize the window.
  QApplication::processEvents();
  EXPECT_EQ(d->size(), size);
  EXPECT_EQ(lines_of(d.get(), "lstGrow")[1], data("GROWTH/D.GRW"));
  EXPECT_FALSE(caption()->isVisible());
  EXPECT_FALSE(field()->isEnabled());
  // Selecting any row ends the disabled state; row 2 is not the one just replaced.
  click_row(d.get(), "lstGrow", 2);
  EXPECT_TRUE(caption()->isVisible());
  EXPECT_TRUE(field()->isEnabled());
  EXPECT_EQ(d->focusWidget(), field());
  EXPECT_EQ(text_of(d.get(), "txtgrow"), data("growth/c.grw"));
}

TEST_F(GrowthTest, ReplaceActsOnThePositionSelectedInAnEarlierOpening) {
  click_row(d.get(), "lstGrow", 2);
  ok();
  // Opening again empties the field, but s.growth_sel_index is still 2. Replace without a new
  // selection therefore turns the third file, c.grw, into d.grw.
  d->open_dialog();
  EXPECT_TRUE(caption()->isVisible()) << "a fresh window";
  EXPECT_TRUE(field()->isEnabled());
  EXPECT_EQ(text_of(d.get(), "txtgrow"), "");
  set_text(d.get(), "txtgrow", data("growth/d.grw"));
  click(d.get(), "Replace");
  ok();
  EXPECT_EQ(s.growth_files, (std::vector<std::string>{data("growth/a.grw"), data("growth/b.grw"),
                                                      data("growth/d.grw")}));
}

TEST_F(GrowthTest, ReplaceAtPositionZeroWhenNothingWasEverSelected) {
  set_text(d.get(), "txtgrow", data("growth/d.grw"));
  // With no selection made, Replace falls on the first entry. The population dialog does nothing
  // in the same situation.
  click(d.get(), "Replace");
  EXPECT_EQ(lines_of(d.get(), "lstGrow")[0], data("growth/d.grw"));
}

TEST_F(GrowthTest, ReplaceWithAListedPathIsAllowedAndOutOfRangeChangesNothing) {
  set_text(d.get(), "txtgrow", data("growth/b.grw"));
  click(d.get(), "Replace");
  EXPECT_EQ(lines_of(d.get(), "lstGrow")[0], data("growth/b.grw")) << "no duplicate test";
  s.growth_sel_index = 7;
  click_row(d.get(), "lstGrow", 2);  // re-enables the field
  // The click above stored position 2, so 7 has to be set after it. With three entries 7 is past
  // the end, and Replace must leave the list as it is.
  s.growth_sel_index = 7;
  set_text(d.get(), "txtgrow", data("growth/d.grw"));
  click(d.get(), "Replace");
  EXPECT_EQ(
      lines_of(d.get(), "lstGrow"),
      (std::vector<std::string>{data("growth/b.grw"), data("growth/b.grw"), data("growth/c.grw")}));
}

TEST_F(GrowthTest, ReplaceWithAMissingFileIsRefused) {
  set_text(d.get(), "txtgrow", data("growth/zz.grw"));
  click(d.get(), "Replace");
  EXPECT_EQ(texts(), std::vector<std::string>{data("growth/zz.grw") + " does not exist."});
  // The caption goes away only after a successful Replace; a refusal leaves it visible, so the
  // path can be corrected at once.
  EXPECT_TRUE(caption()->isVisible());
  EXPECT_EQ(lines_of(d.get(), "lstGrow"), s.growth_files);
}

TEST_F(GrowthTest, AddPicksInGrowthAndAFileAddedTwiceIsListedTwice) {
  wander();
  add_picked(data("growth/a.grw"));
  ASSERT_EQ(chooser.shows.size(), 1u);
  expect_pick(chooser.shows[0], "Select Allocation file",
              "Growth Files (*.grw) | *.grw | All files (*.*) |  *.*", 1,
              join_path(s.data_dir, "growth"));
  EXPECT_TRUE(at_program_dir());
  // The path is now listed at positions 0 and 3, and this pick adds it at 4 as well, without a
  // message. Three files and two picks make the five that OK stores.
  add_picked(data("growth/a.grw"));
  EXPECT_TRUE(host.messages.empty());
  ok();
  ASSERT_EQ(s.growth_files.size(), 5u);
  EXPECT_EQ(s.growth_files[3], data("growth/a.grw"));
  EXPECT_EQ(s.growth_files[4], data("growth/a.grw"));
}

TEST_F(GrowthTest, AddOfAMissingFileAddsNothing) {
  wander();
  add_picked(data("growth/zz.grw"));
  EXPECT_EQ(texts(), std::vector<std::string>{data("growth/zz.grw") + " does not exist."});
  // The way back to the program directory comes after the existence test, so a missing file leaves
  // the process in the other folder.
  EXPECT_FALSE(at_program_dir());
  EXPECT_EQ(lines_of(d.get(), "lstGrow").size(), 3u);
}

TEST_F(GrowthTest, DeleteRemovesEverySelectedEntry) {
  click_row(d.get(), "lstGrow", 0);
  // Control adds row 2 to the selection and keeps row 0, so one Delete takes both and leaves
  // b.grw.
  click_row(d.get(), "lstGrow", 2, Qt::ControlModifier);
  click(d.get(), "CmdDel");
  EXPECT_EQ(lines_of(d.get(), "lstGrow"), std::vector<std::string>{data("growth/b.grw")});
  cancel();
  EXPECT_EQ(s.growth_files.size(), 3u);
  EXPECT_FALSE(s.growth_changed);
}

TEST_F(GrowthTest, EmptyListCommitsNoFiles) {
  click_row(d.get(), "lstGrow", 0);
  click_row(d.get(), "lstGrow", 1, Qt::ControlModifier);
  click_row(d.get(), "lstGrow", 2, Qt::ControlModifier);
  click(d.get(), "CmdDel");
  // An empty list is stored like any other, and the flag is raised so that the emptying counts as
  // a confirmed list.
  ok();
  EXPECT_TRUE(s.growth_files.empty());
  EXPECT_TRUE(s.growth_changed);
}

}  // namespace
}  // namespace cv::test
