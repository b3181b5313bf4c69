// The activity dialog: the activity run file, typed only, tested and stored
// inside OK.
#include "dialogs/inputs/frmactiv.h"

#include "base/text.h"
#include "input_fixture.h"

namespace cv::test {
namespace {

// Drives the activity dialog through one refused and one accepted OK. A missing file brings a
// message and puts the stored path back in the field; an existing one is written to s.run_files[1]
// and closes the window.
TEST_F(InputDialogTest, ActivityIsTypedOnlyAndTestedAtOk) {
  s.run_files[1] = data("activ/activity.dat");
  frmActiv d(sv);
  d.open_dialog();
  EXPECT_EQ(d.windowTitle(), "Activity");
  EXPECT_EQ(d.findChild<QPushButton*>("Command1"), nullptr) << "no chooser";
  EXPECT_EQ(d.findChildren<QPushButton*>().size(), 2);
  auto* field = control<QLineEdit>(&d, "txtTech");
  field->clear();
  QTest::keyClicks(field, QString::fromStdString(data("activ/activty2.dat")));
  QTest::mouseClick(d.ok_button(), Qt::LeftButton);
  EXPECT_EQ(texts(), std::vector<std::string>{data("activ/activty2.dat") + " does not exist"});
  EXPECT_EQ(field->text().toStdString(), data("activ/activity.dat"));
  // The path is stored exactly as spelled here, upper case included.
  field->setText(QString::fromStdString(data("ACTIV/ACTIVITY2.DAT")));
  QTest::mouseClick(d.ok_button(), Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(s.run_files[1], data("ACTIV/ACTIVITY2.DAT"));
}

}  // namespace
}  // namespace cv::test
