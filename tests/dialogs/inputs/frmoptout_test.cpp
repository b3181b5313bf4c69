// The optional output dialog: two output run files, picked in the output
// folder or typed, never tested for existence.
#include "dialogs/inputs/frmoptout.h"

#include "base/text.h"
#include "input_fixture.h"

namespace cv::test {
namespace {

// Checks the two optional output paths, s.run_files[7] for txtqsf and s.run_files[8] for txtnet.
// Opening the dialog loads the fields, so SetUp stores the paths before make_open. Picking or
// typing changes only the fields; OK copies both back without looking for the files, and Cancel
// drops them.
class OptoutTest : public DialogTest<frmoptout> {
 protected:
  void SetUp() override {
    InputDialogTest::SetUp();
    s.run_files[7] = root + "/Out/old.qsf";
    s.run_files[8] = root + "/Out/old.net";
    make_open();
  }
};

TEST_F(OptoutTest, ControlsAndButtonRoles) {
  EXPECT_EQ(d->windowTitle(), "Optional Output");
  EXPECT_EQ(d->ok_button()->objectName(), "CmdLeave1");
  EXPECT_EQ(shown(control<QLabel>(d.get(), "lblqsf")->text()), "QSF File");
  EXPECT_EQ(shown(control<QLabel>(d.get(), "lblnet")->text()), "NET File");
  EXPECT_EQ(text_of(d.get(), "txtqsf"), s.run_files[7]);
  EXPECT_EQ(text_of(d.get(), "txtnet"), s.run_files[8]);
}

TEST_F(OptoutTest, PicksStartInTheOutputFolderAndClearTheFileName) {
  wander();
  // A name left in the chooser makes the clearing visible: it must be empty after the first pick,
  // and the second pick must not start with new.qsf either.
  chooser.FileName = "preset.qsf";
  chooser.setNextFileName(root + "/Out/new.qsf");
  click(d.get(), "cmdChange0");
  EXPECT_EQ(chooser.FileName, "");
  EXPECT_TRUE(at_program_dir());
  chooser.setNextFileName(root + "/Out/new.net");
  click(d.get(), "cmdChange1");
  ASSERT_EQ(chooser.shows.size(), 2u);
  expect_pick(chooser.shows[0], "Select Output file",
              "QSF (*.qsf) | *.qsf | All files (*.*) |  *.*", 1, s.out_data_dir);
  expect_pick(chooser.shows[1], "Select Output file",
              "NET (*.net) | *.net | All files (*.*) |  *.*", 1, s.out_data_dir);
  EXPECT_EQ(chooser.shows[1].file_name, "") << "the next pick starts without a preset name";
  ok();
  EXPECT_TRUE(host.messages.empty()) << "outputs are never tested";
  EXPECT_EQ(s.run_files[7], root + "/Out/new.qsf");
  EXPECT_EQ(s.run_files[8], root + "/Out/new.net");
}

TEST_F(OptoutTest, EmptyOutputFolderGivesAnEmptyInitialFolder) {
  // The folder is cleared while the dialog is already open, so it has to be read at the pick and
  // not at the opening.
  s.out_data_dir.clear();
  chooser.setNextCancel();
  click(d.get(), "cmdChange1");
  ASSERT_EQ(chooser.shows.size(), 1u);
  EXPECT_EQ(chooser.shows[0].init_dir, "");
  EXPECT_EQ(text_of(d.get(), "txtnet"), s.run_files[8]);
}

TEST_F(OptoutTest, CancelAfterPickingBothLeavesTheRunFiles) {
  chooser.setNextFileName(root + "/Out/a.qsf");
  click(d.get(), "cmdChange0");
  chooser.setNextFileName(root + "/Out/a.net");
  click(d.get(), "cmdChange1");
  // Both fields hold new paths by now, so the old values below show that a pick does not write to
  // the state.
  cancel();
  EXPECT_EQ(s.run_files[7], root + "/Out/old.qsf");
  EXPECT_EQ(s.run_files[8], root + "/Out/old.net");
}

TEST_F(OptoutTest, ClearedFieldsStoreTwoEmptyPaths) {
  // Empty text is an accepted value here: OK stores it in place of the old paths.
  set_text(d.get(), "txtqsf", "");
  set_text(d.get(), "txtnet", "");
  ok();
  EXPECT_EQ(s.run_files[7], "");
  EXPECT_EQ(s.run_files[8], "");
}

}  // namespace
}  // namespace cv::test
