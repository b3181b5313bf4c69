// The phase-in dialog: the technology run file, tested and stored inside OK,
// picked through "Change...".
#include "dialogs/inputs/frmtech.h"

#include <memory>

#include "base/text.h"
#include "input_fixture.h"

namespace cv::test {
namespace {

// Checks how the technology path travels between s.run_files[2] and txtTech. Opening loads the
// field, "Change..." fills it from the chooser without a test, and OK looks for the file before
// storing the path and closing. When the file is missing, the message appears and the field goes
// back to the stored path.
class TechTest : public DialogTest<frmTech> {
 protected:
  void SetUp() override {
    InputDialogTest::SetUp();
    s.run_files[2] = data("tech/tech.dat");
    make_open();
  }
};

TEST_F(TechTest, MisspeltPathShowsTheMessageAndTheStoredPathAgain) {
  EXPECT_EQ(d->windowTitle(), "Phase In");
  EXPECT_EQ(shown(control<QPushButton>(d.get(), "Command1")->text()), "Change...");
  set_text(d.get(), "txtTech", data("tech/tehc.dat"));
  ok();
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(texts(), std::vector<std::string>{data("tech/tehc.dat") + " does not exist"});
  EXPECT_EQ(host.messages[0].kind, MsgKind::Plain);
  EXPECT_EQ(text_of(d.get(), "txtTech"), data("tech/tech.dat"));
  EXPECT_EQ(s.run_files[2], data("tech/tech.dat"));
  // Passes without retyping, because the refusal has put the stored path, which exists, back in
  // the field.
  ok();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(s.run_files[2], data("tech/tech.dat"));
}

TEST_F(TechTest, ChangePicksInTechWithoutATestAndOkStores) {
  wander();
  // The name goes into the field without a message, since a pick runs no test; the later pick
  // replaces it before OK would look for it.
  chooser.setNextFileName(data("TECH/none.dat"));
  click(d.get(), "Command1");
  ASSERT_EQ(chooser.shows.size(), 1u);
  expect_pick(chooser.shows[0], "Select Phase in file",
              "ALLOC (*.DAT) | *.DAT | All files (*.*) |  *.*", 1, join_path(s.data_dir, "TECH"));
  EXPECT_TRUE(at_program_dir());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(text_of(d.get(), "txtTech"), data("TECH/none.dat"));
  chooser.setNextFileName(data("TECH/TECH2.DAT"));
  click(d.get(), "Command1");
  ok();
  EXPECT_EQ(s.run_files[2], data("TECH/TECH2.DAT"));
}

TEST_F(TechTest, EmptyStoredPathLetsTheSecondOkClose) {
  s.run_files[2].clear();
  // The field is loaded at opening, so the dialog is hidden and opened again to take up the
  // cleared path.
  d->hide();
  d->open_dialog();
  set_text(d.get(), "txtTech", data("tech/nosuch.dat"));
  ok();
  EXPECT_EQ(text_of(d.get(), "txtTech"), "");
  // The field is empty after the refusal, and an empty path is accepted, so the dialog can be
  // left.
  ok();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(s.run_files[2], "");
}

TEST_F(TechTest, AWindows1252PathTypedInTheFieldIsFoundAndStored) {
  make_file("Data/Tech/Caf\xC3\xA9.dat");  // UTF-8 on disk
  // The field receives the capital letter as Unicode, the disk has the small one, and the state
  // must end up with the byte C9.
  control<QLineEdit>(d.get(), "txtTech")
      ->setText(QString::fromStdString(data("TECH/CAF\u00c9.DAT")));
  ok();
  EXPECT_TRUE(host.messages.empty()) << testing::PrintToString(texts());
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(s.run_files[2], data("TECH/CAF\xC9.DAT")) << "Windows-1252 in the state";
}

TEST_F(TechTest, CancelledPickLeavesTheFieldAndTheDirectory) {
  wander();
  chooser.setNextCancel();
  click(d.get(), "Command1");
  EXPECT_EQ(text_of(d.get(), "txtTech"), data("tech/tech.dat"));
  // A cancelled pick does not go back to the program directory; only a completed one does.
  EXPECT_FALSE(at_program_dir());
}

}  // namespace
}  // namespace cv::test
