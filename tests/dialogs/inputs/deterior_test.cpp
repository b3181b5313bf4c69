// The deterioration factor dialog: has_deter set at the commit from whether
// any file is given, and the picks in the detfac folder.
#include "dialogs/inputs/deterior.h"

#include <QAction>

#include "base/text.h"
#include "input_fixture.h"

namespace cv::test {
namespace {

// Starts from a state with a single deterioration file, in place 3, and opens the dialog on it.
// The state is filled first because the fields are loaded from it at the opening.
class DeteriorTest : public DialogTest<Deterior> {
 protected:
  void SetUp() override {
    InputDialogTest::SetUp();
    s.deter_files[3] = data("detfac/thc.det");
    s.has_deter = true;
    make_open();
  }
};

TEST_F(DeteriorTest, AllEmptyClearsHasDeterAndOneFileSetsIt) {
  EXPECT_EQ(d->windowTitle(), "Deterioration Factors");
  // Clears the only filled field, so the commit finds nine empty places.
  set_text(d.get(), "df_emfac3", "");
  ok();
  EXPECT_FALSE(s.has_deter);
  EXPECT_EQ(s.deter_files, (std::array<std::string, 9>{}));
  d->open_dialog();
  // The path is stored in the letter case typed.
  set_text(d.get(), "df_emfac8", data("DETFAC/CO.DET"));
  ok();
  EXPECT_TRUE(s.has_deter);
  EXPECT_EQ(s.deter_files[8], data("DETFAC/CO.DET"));
}

TEST_F(DeteriorTest, CancelKeepsFilesAndHasDeter) {
  // Place 3 holds a file, so a commit would turn the flag to true; that it stays false shows that
  // Cancel does not work it out again.
  s.has_deter = false;  // as a file without the packet left it
  set_text(d.get(), "df_emfac0", data("detfac/co.det"));
  cancel();
  EXPECT_FALSE(s.has_deter);
  EXPECT_EQ(s.deter_files[0], "");
  EXPECT_EQ(s.deter_files[3], data("detfac/thc.det"));
}

TEST_F(DeteriorTest, EditsDoNotMarkTheEmissionFiles) {
  set_text(d.get(), "df_emfac0", data("detfac/co.det"));
  ok();
  // The emission dialog marks emfac_changed on every edit; the same kind of field must not do so
  // here.
  EXPECT_FALSE(s.emfac_changed);
}

TEST_F(DeteriorTest, RefuelingPickOpensInDetfac) {
  wander();
  chooser.setNextFileName(data("detfac/refuel.det"));
  d->findChild<QAction*>("mnuDF6")->trigger();
  ASSERT_EQ(chooser.shows.size(), 1u);
  EXPECT_EQ(chooser.shows[0].title, "Select a Refueling file");
  EXPECT_EQ(chooser.shows[0].init_dir, join_path(s.data_dir, "detfac"));
  EXPECT_TRUE(at_program_dir());
  EXPECT_EQ(text_of(d.get(), "df_emfac6"), data("detfac/refuel.det"));
  ok();
  // The pick only fills the field. The test for existence comes with OK, which reports the path
  // and leaves the dialog open.
  EXPECT_TRUE(d->isVisible()) << "the picked file does not exist";
  EXPECT_EQ(texts(), std::vector<std::string>{data("detfac/refuel.det") + " does not exist"});
}

}  // namespace
}  // namespace cv::test
