// The temporal allocation dialog: two run files, picked or typed, both tested
// at OK; a pick is noted at the close.
#include "dialogs/inputs/frmtemporal.h"

#include <memory>

#include "base/text.h"
#include "input_fixture.h"

namespace cv::test {
namespace {

// Checks the two temporal run files, s.run_files[3] for the season and s.run_files[4] for the
// region. OK tests the season path, then the region path, stops at the first missing file and
// stores both only when both pass. A completed pick also sets a mark that makes OK show a note,
// while typing does not. Cancel and Escape leave the stored paths alone and show no note.
class TemporalTest : public DialogTest<frmtemporal> {
 protected:
  void SetUp() override {
    InputDialogTest::SetUp();
    s.run_files[3] = data("season/Season.dat");
    s.run_files[4] = data("season/region.dat");
    make_open();
  }
};

TEST_F(TemporalTest, ControlsAndButtonRoles) {
  EXPECT_EQ(d->windowTitle(), "Temporal Allocation");
  EXPECT_EQ(d->ok_button()->objectName(), "CmdLeave1");
  EXPECT_EQ(d->cancel_button()->objectName(), "CmdLeave0");
  EXPECT_EQ(shown(control<QLabel>(d.get(), "lblseason")->text()), "Seasonal File");
  EXPECT_EQ(shown(control<QLabel>(d.get(), "lblRegion")->text()), "Region File");
  EXPECT_EQ(shown(control<QPushButton>(d.get(), "cmdChange0")->text()), "<<Change");
  EXPECT_EQ(shown(control<QPushButton>(d.get(), "cmdChange1")->text()), "<<Change");
  EXPECT_EQ(text_of(d.get(), "txtSeason"), s.run_files[3]);
  EXPECT_EQ(text_of(d.get(), "txtRegion"), s.run_files[4]);
}

TEST_F(TemporalTest, BothMissingReportsTheSeasonFirstThenTheRegion) {
  set_text(d.get(), "txtSeason", data("season/nosuch.dat"));
  set_text(d.get(), "txtRegion", data("season/noregion.dat"));
  ok();
  EXPECT_TRUE(d->isVisible());
  // One message although both files are missing: the test ends at the season, and the region waits
  // for the next OK.
  EXPECT_EQ(texts(), std::vector<std::string>{data("season/nosuch.dat") + " does not exist"});
  set_text(d.get(), "txtSeason", data("SEASON/season.DAT"));
  ok();
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(texts().back(), data("season/noregion.dat") + " does not exist");
  EXPECT_EQ(host.messages.back().kind, MsgKind::Plain);
  // The season path passed this time, but nothing is stored while the region fails. The capital S
  // of the old spelling shows that season.DAT was not written.
  EXPECT_EQ(s.run_files[3], data("season/Season.dat"));
}

TEST_F(TemporalTest, TypingStoresWithoutTheNote) {
  auto* field = control<QLineEdit>(d.get(), "txtRegion");
  field->clear();
  // Real key presses are used, so the edit takes the same way as a user's typing, and it must not
  // set the mark.
  QTest::keyClicks(field, QString::fromStdString(data("season/Season.dat")));
  ok();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(s.run_files[4], data("season/Season.dat"));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(TemporalTest, APickPutsAnyPathInTheFieldAndCausesTheNote) {
  for (int i = 0; i < 2; ++i) {
    // Needed in each round, because the pick before it has returned to the program directory.
    wander();
    chooser.setNextFileName(data("season/picked" + std::to_string(i) + ".dat"));
    click(d.get(), "cmdChange" + QString::number(i));
    ASSERT_EQ(chooser.shows.size(), static_cast<size_t>(i + 1));
    expect_pick(chooser.shows[i], "Select Allocation file",
                "DatA (*.dat) | *.dat | All files (*.*) |  *.*", 1,
                join_path(s.data_dir, "SEASON"));
    EXPECT_TRUE(at_program_dir());
  }
  EXPECT_TRUE(host.messages.empty()) << "a pick runs no test";
  EXPECT_EQ(text_of(d.get(), "txtSeason"), data("season/picked0.dat"));
  EXPECT_EQ(text_of(d.get(), "txtRegion"), data("season/picked1.dat"));
  // The picked files are missing and OK would refuse them, so the fields get the stored paths
  // back. The note still appears: it depends on a pick having happened, not on a path that
  // differs.
  set_text(d.get(), "txtSeason", data("season/Season.dat"));
  set_text(d.get(), "txtRegion", data("season/region.dat"));
  ok();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Calling Region will negate any changes");
  EXPECT_EQ(host.messages[0].kind, MsgKind::Exclamation);
  EXPECT_EQ(host.messages[0].title, "US ZTA CALVANE MODEL");
  // The next opening starts without the mark.
  d->open_dialog();
  // Still one message in total, so the mark was cleared between the two closes.
  ok();
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(TemporalTest, PicksThenCancelOrEscapeLeaveTheRunFiles) {
  // Copies all the run files, so a write to the wrong index would show too.
  auto before = s.run_files;
  for (bool escape : {false, true}) {
    d->open_dialog();
    chooser.setNextFileName(data("season/region.dat"));
    click(d.get(), "cmdChange0");
    chooser.setNextFileName(data("season/Season.dat"));
    click(d.get(), "cmdChange1");
    if (escape)
      QTest::keyClick(control<QLineEdit>(d.get(), "txtSeason"), Qt::Key_Escape);
    else
      cancel();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(s.run_files, before);
  }
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(TemporalTest, CancelledPickChangesNothing) {
  wander();
  chooser.setNextCancel();
  click(d.get(), "cmdChange1");
  EXPECT_FALSE(at_program_dir());
  // The mark is set only once a file has been chosen, so a cancelled pick alone cannot bring up
  // the note at OK.
  EXPECT_FALSE(d->changed);
  EXPECT_EQ(text_of(d.get(), "txtRegion"), s.run_files[4]);
}

}  // namespace
}  // namespace cv::test
