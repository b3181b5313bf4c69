// The population dialog: Add, Delete, Select and Replace with no path twice,
// and every committed entry labelled as a population file.
#include "dialogs/inputs/frmequip.h"

#include <memory>

#include "base/text.h"
#include "input_fixture.h"

namespace cv::test {
namespace {

// Runs the population dialog on three listed files and checks what reaches the state. Add, Delete
// and Replace change the lines of lstEquip first; OK then writes the list to both s.pop_files and
// s.pop_files_work and raises s.pop_changed, while Cancel makes s.pop_files_work equal to
// s.pop_files again. SetUp has to fill both lists before make_open, because the opened dialog is
// expected to show them.
class PopulationTest : public DialogTest<frmEquip> {
 protected:
  void SetUp() override {
    InputDialogTest::SetUp();
    // These labels have a capital F and a trailing blank, unlike the label expected after OK, so
    // the first test can tell that OK relabels the old entries as well as the added one.
    for (const char* f : {"pop/ca.pop", "pop/nv.pop", "pop/or.pop"})
      s.pop_files.add(std::make_shared<AllocCls>(AllocCls{"Population File    : ", data(f)}),
                      data(f));
    copy_alloc_list(s.pop_files, s.pop_files_work);
    make_open();
  }
  void add_picked(const std::string& path) {
    // The chooser answers the click with the name set beforehand, so this has to come first.
    chooser.setNextFileName(path);
    click(d.get(), "CmdAdd");
  }
  void replace_row(int row, const std::string& path) {
    // Selecting a row copies its path into SelEdit, so the new text must be set after the click or
    // it would be overwritten.
    click_row(d.get(), "lstEquip", row);
    set_text(d.get(), "SelEdit", path);
    click(d.get(), "Replace");
  }
  std::vector<std::string> committed(const AllocList& l) const {
    std::vector<std::string> v;
    for (const auto& e : l.entries()) v.push_back(e.item->descriptor + "|" + e.item->allocfile);
    return v;
  }
};

TEST_F(PopulationTest, CommittedEntriesAllCarryThePopulationDescriptor) {
  EXPECT_EQ(d->windowTitle(), "Equipment Population");
  EXPECT_EQ(lines_of(d.get(), "lstEquip"),
            (std::vector<std::string>{data("pop/ca.pop"), data("pop/nv.pop"), data("pop/or.pop")}));
  add_picked(data("POP/az.pop"));
  ok();
  std::vector<std::string> expected;
  for (const char* f : {"pop/ca.pop", "pop/nv.pop", "pop/or.pop", "POP/az.pop"})
    expected.push_back("Population file    :|" + data(f));
  EXPECT_EQ(committed(s.pop_files), expected);
  EXPECT_EQ(committed(s.pop_files_work), expected);
  EXPECT_TRUE(s.pop_changed);
}

TEST_F(PopulationTest, AddPicksInPopAndRefusesAListedPathInAnotherCase) {
  // Leaves the program directory first, so that being back there later is the dialog's doing.
  wander();
  add_picked(upper(data("pop/nv.pop")));
  ASSERT_EQ(chooser.shows.size(), 1u);
  expect_pick(chooser.shows[0], "Select Allocation file",
              "Equip Files (*.pop) | *.pop | All files (*.*) |  *.*", 1,
              join_path(s.data_dir, "pop"));
  EXPECT_TRUE(at_program_dir()) << "restored before the duplicate test";
  EXPECT_EQ(texts(), std::vector<std::string>{upper(data("pop/nv.pop")) + " Already Selected"});
  EXPECT_EQ(lines_of(d.get(), "lstEquip").size(), 3u);
}

TEST_F(PopulationTest, AddOfAMissingFileAddsNothing) {
  wander();
  add_picked(data("pop/zz.pop"));
  EXPECT_EQ(texts(), std::vector<std::string>{data("pop/zz.pop") + " does not exist."});
  EXPECT_FALSE(at_program_dir()) << "restored only when the file exists";
  EXPECT_EQ(lines_of(d.get(), "lstEquip").size(), 3u);
}

TEST_F(PopulationTest, AWindows1252PathIsListedSelectedAndCommittedAsItsBytes) {
  // The literal is split because a hex escape takes in every hex digit that follows: the "a" of
  // "al" would become part of \xA9.
  make_file(
      "Data/Pop/Montr\xC3\xA9"
      "al.pop");  // UTF-8 on disk
  // Byte C9 is the capital letter in Windows-1252, while the disk name holds the small one as C3
  // A9. Finding the file therefore takes both a conversion and a comparison without case.
  const std::string path = data(
      "POP/MONTR\xC9"
      "AL.POP");  // the path text
  add_picked(path);
  EXPECT_TRUE(host.messages.empty()) << testing::PrintToString(texts());
  ASSERT_EQ(lines_of(d.get(), "lstEquip").size(), 4u);
  EXPECT_EQ(control<QListWidget>(d.get(), "lstEquip")->item(3)->text(),
            QString::fromStdString(data("POP/MONTR\u00c9"
                                        "AL.POP")));
  click_row(d.get(), "lstEquip", 3);
  EXPECT_EQ(text_of(d.get(), "SelEdit"), data("POP/MONTR\u00c9"
                                              "AL.POP"));
  ok();
  // The widgets show the letter as Unicode text, but the committed entry keeps the single byte C9.
  EXPECT_EQ(s.pop_files[3].allocfile, path);
}

TEST_F(PopulationTest, ReplaceAfterAddAndDeleteKeepsBothEdits) {
  add_picked(data("pop/AZ.POP"));
  click_row(d.get(), "lstEquip", 0);
  click(d.get(), "CmdDel");
  // The list is now nv, or, AZ, so row 1 is or.pop. ca.pop is free to come back because its own
  // entry was deleted, which gives nv, ca, AZ.
  replace_row(1, data("pop/ca.pop"));
  EXPECT_TRUE(host.messages.empty()) << testing::PrintToString(texts());
  EXPECT_EQ(lines_of(d.get(), "lstEquip"),
            (std::vector<std::string>{data("pop/nv.pop"), data("pop/ca.pop"), data("pop/AZ.POP")}));
}

TEST_F(PopulationTest, RefusedReplacements) {
  replace_row(1, data("pop/zz.pop"));
  EXPECT_EQ(texts().back(), data("pop/zz.pop") + " does not exist") << "no full stop";
  replace_row(1, data("POP/NV.POP"));
  EXPECT_EQ(texts().back(), data("POP/NV.POP") + " Already Selected") << "the entry itself counts";
  replace_row(1, data("pop/OR.pop"));
  EXPECT_EQ(texts().back(), data("pop/OR.pop") + " Already Selected");
  size_t shown = host.messages.size();
  // Identical text ends Replace before the duplicate test, which would otherwise match the entry
  // with itself, as it does for POP/NV.POP above.
  replace_row(1, data("pop/nv.pop"));  // the same text: nothing at all
  EXPECT_EQ(host.messages.size(), shown);
  EXPECT_EQ(lines_of(d.get(), "lstEquip"),
            (std::vector<std::string>{data("pop/ca.pop"), data("pop/nv.pop"), data("pop/or.pop")}));
}

TEST_F(PopulationTest, ReplaceWithoutACurrentEntryOrTextDoesNothing) {
  // No row has been clicked yet, so there is text but no current entry; the second attempt has an
  // entry but no text.
  set_text(d.get(), "SelEdit", data("pop/AZ.POP"));
  click(d.get(), "Replace");
  replace_row(0, "");
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(lines_of(d.get(), "lstEquip").size(), 3u);
  EXPECT_EQ(lines_of(d.get(), "lstEquip")[0], data("pop/ca.pop"));
}

TEST_F(PopulationTest, DeleteSeveralAndCancelLeavesEverything) {
  auto files = committed(s.pop_files);
  auto work = committed(s.pop_files_work);
  click_row(d.get(), "lstEquip", 0);
  click_row(d.get(), "lstEquip", 2, Qt::ControlModifier);
  click(d.get(), "CmdDel");
  EXPECT_EQ(lines_of(d.get(), "lstEquip"), std::vector<std::string>{data("pop/nv.pop")});
  add_picked(data("pop/AZ.POP"));
  cancel();
  EXPECT_EQ(committed(s.pop_files), files);
  EXPECT_EQ(committed(s.pop_files_work), work);
  EXPECT_FALSE(s.pop_changed);
}

TEST_F(PopulationTest, CancelRestoresAWorkingListTheRegionDialogChanged) {
  // Empties the working list without using the dialog, so Cancel has to refill it even though no
  // edit was made here.
  s.pop_files_work.clear();
  cancel();
  EXPECT_EQ(committed(s.pop_files_work), committed(s.pop_files));
}

}  // namespace
}  // namespace cv::test
