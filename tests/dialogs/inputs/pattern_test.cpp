// The behaviour every input-file dialog shares, checked once over the nine
// configurations: where it opens, which marks it clears, commit on OK and by
// Enter, discard on Cancel, Escape and the window's close command, and
// choosing the menu item again while it is open.
#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <memory>

#include "base/text.h"
#include "dialogs/inputs/input_dialogs.h"
#include "input_fixture.h"

namespace cv::test {
namespace {

using Make = std::function<std::unique_ptr<FileListDialog>(Services&, ScriptedChooser&)>;
using Seed = std::function<void(InputDialogTest&)>;
using Edit = std::function<void(InputDialogTest&, QWidget*)>;
using Snapshot = std::function<std::string(const Scenario&)>;
using Arrived = std::function<bool(InputDialogTest&)>;

// One dialog's row: how to fill the scenario, change one thing and tell whether the change
// arrived. The tests below hold no knowledge of single dialogs, so a new dialog needs just a new
// row.
struct PatternCase {
  const char* name;
  Make make;
  // True for a dialog placed in the middle of the screen at opening, false for one placed at its
  // pattern's laid_out position.
  bool centred;
  // This flag and the next tell which marks an opening resets. A mark that is not reset must keep
  // the value it had.
  bool clears_cancelled;
  bool clears_changed;
  Seed seed;                        // scenario values of existing files
  Edit edit;                        // one change made through the dialog
  Arrived arrived;                  // the change reached the scenario
  // Taken before and after a discard and compared as text, so a value left out here could change
  // on Cancel unnoticed.
  Snapshot snapshot;                // the values the dialog commits
  const char* field;                // a text field to press Enter and Escape in
  bool edits_working_copy = false;  // its working list lives in the state
};

void PrintTo(const PatternCase& c, std::ostream* os) {
  *os << c.name;
}

// Every entry ends in a semicolon, even an empty one: {"a", "", "b"} gives "a;;b;". A value that
// moves to another slot therefore changes the text.
std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& x : v) out += x + ";";
  return out;
}
// Includes the descriptor, so a changed label counts as a difference just as a changed path does.
std::string paths(const AllocList& l) {
  std::string out;
  for (const auto& e : l.entries()) out += e.item->descriptor + e.item->allocfile + ";";
  return out;
}
template <size_t N>
std::string joined(const std::array<std::string, N>& v) {
  return joined(std::vector<std::string>(v.begin(), v.end()));
}
// The path goes in twice, once inside the item and once as the second argument of add.
void add_alloc(AllocList& l, const std::string& descriptor, const std::string& path) {
  l.add(std::make_shared<AllocCls>(AllocCls{descriptor, path}), path);
}

template <class D>
Make with_chooser() {
  return [](Services& sv, ScriptedChooser& c) { return std::make_unique<D>(sv, c); };
}

// The flags differ on purpose from row to row: frmtemporal resets both marks, geoalloc just
// changed, frmoptout just cancelled, and the other six neither.
const PatternCase cases[] = {
    {"geoalloc", with_chooser<geoalloc>(), true, false, true,
     [](InputDialogTest& t) {
       add_alloc(t.s.alloc_files, alloc_label(1), t.data("ALLOCATE/ca_const.alo"));
       add_alloc(t.s.alloc_files, alloc_label(7), t.data("ALLOCATE/CA_POP.ALO"));
       // Both lists start out equal, as the dialog edits the working one and the snapshot covers
       // both.
       copy_alloc_list(t.s.alloc_files, t.s.alloc_files_work);
       t.s.run_files[0] = t.data("ALLOCATE/ca_xref.xrf");
     },
     [](InputDialogTest& t, QWidget* d) {
       // The answer has to be set before the click, because the click runs the button's action to
       // its end before it returns.
       t.chooser.setNextFileName(t.data("ALLOCATE/nv_const.alo"));
       click(d, "cmdAddDel0");
     },
     [](InputDialogTest& t) {
       // Two seeded entries and the added one make three, in the committed list and in the working
       // list alike.
       return t.s.alloc_files.size() == 3 && t.s.alloc_files_work.size() == 3 &&
              t.s.alloc_files[2].allocfile == t.data("ALLOCATE/nv_const.alo") && t.s.alloc_changed;
     },
     [](const Scenario& s) {
       // The '#' keeps the parts apart: without it, an entry moved from the end of one list to the
       // start of the other would give the same text.
       return paths(s.alloc_files) + "#" + paths(s.alloc_files_work) + "#" + s.run_files[0] + "#" +
              std::to_string(s.alloc_changed);
     },
     "txtalloc", true},
    {"frmtemporal", with_chooser<frmtemporal>(), false, true, true,
     [](InputDialogTest& t) {
       t.s.run_files[3] = t.data("season/Season.dat");
       t.s.run_files[4] = t.data("season/region.dat");
     },
     [](InputDialogTest& t, QWidget* d) { set_text(d, "txtSeason", t.data("SEASON/SEASON.DAT")); },
     [](InputDialogTest& t) { return t.s.run_files[3] == t.data("SEASON/SEASON.DAT"); },
     [](const Scenario& s) { return joined(s.run_files); }, "txtRegion"},
    {"frmgrow", with_chooser<frmgrow>(), true, false, false,
     [](InputDialogTest& t) {
       t.s.growth_files = {t.data("growth/a.grw"), t.data("growth/b.grw")};
     },
     [](InputDialogTest& t, QWidget* d) {
       t.chooser.setNextFileName(t.data("growth/c.grw"));
       click(d, "CmdAdd");
     },
     [](InputDialogTest& t) {
       return t.s.growth_files.size() == 3 && t.s.growth_files[2] == t.data("growth/c.grw") &&
              t.s.growth_changed;
     },
     [](const Scenario& s) {
       return joined(s.growth_files) + "#" + std::to_string(s.growth_changed);
     },
     "txtgrow"},
    {"frmEquip", with_chooser<frmEquip>(), true, false, false,
     [](InputDialogTest& t) {
       // Both entries carry the same descriptor and must still count as two, or the total of three
       // would not be reached.
       add_alloc(t.s.pop_files, "Population File    : ", t.data("pop/ca.pop"));
       add_alloc(t.s.pop_files, "Population File    : ", t.data("pop/nv.pop"));
       copy_alloc_list(t.s.pop_files, t.s.pop_files_work);
     },
     [](InputDialogTest& t, QWidget* d) {
       t.chooser.setNextFileName(t.data("pop/or.pop"));
       click(d, "CmdAdd");
     },
     [](InputDialogTest& t) {
       return t.s.pop_files.size() == 3 && t.s.pop_files_work.size() == 3 && t.s.pop_changed;
     },
     [](const Scenario& s) {
       // Covers the working list as well. This row leaves edits_working_copy false, so that list
       // too must stay untouched until OK.
       return paths(s.pop_files) + "#" + paths(s.pop_files_work) + "#" +
              std::to_string(s.pop_changed);
     },
     "SelEdit"},
    {"frmTech", with_chooser<frmTech>(), true, false, false,
     [](InputDialogTest& t) { t.s.run_files[2] = t.data("tech/tech.dat"); },
     [](InputDialogTest& t, QWidget* d) { set_text(d, "txtTech", t.data("TECH/TECH2.DAT")); },
     [](InputDialogTest& t) { return t.s.run_files[2] == t.data("TECH/TECH2.DAT"); },
     [](const Scenario& s) { return joined(s.run_files); }, "txtTech"},
    {"Emiss", with_chooser<Emiss>(), true, false, false,
     [](InputDialogTest& t) {
       t.s.emfac_files[0] = t.data("emsfac/thc.emf");
       t.s.emfac_files[1] = t.data("emsfac/co.emf");
     },
     [](InputDialogTest& t, QWidget* d) { set_text(d, "df_emfac2", t.data("emsfac/nox.emf")); },
     [](InputDialogTest& t) { return t.s.emfac_files[2] == t.data("emsfac/nox.emf"); },
     [](const Scenario& s) { return joined(s.emfac_files); }, "df_emfac8"},
    {"Deterior", with_chooser<Deterior>(), true, false, false,
     [](InputDialogTest& t) { t.s.deter_files[0] = t.data("detfac/thc.det"); },
     [](InputDialogTest& t, QWidget* d) { set_text(d, "df_emfac1", t.data("detfac/co.det")); },
     [](InputDialogTest& t) {
       // The flag has to be set along with the path; the snapshot holds it too, so Cancel must
       // leave it as it was.
       return t.s.deter_files[1] == t.data("detfac/co.det") && t.s.has_deter;
     },
     [](const Scenario& s) { return joined(s.deter_files) + "#" + std::to_string(s.has_deter); },
     "df_emfac0"},
    {"frmActiv",
     [](Services& sv, ScriptedChooser&) -> std::unique_ptr<FileListDialog> {
       return std::make_unique<frmActiv>(sv);
     },
     true, false, false,
     [](InputDialogTest& t) { t.s.run_files[1] = t.data("activ/activity.dat"); },
     [](InputDialogTest& t, QWidget* d) { set_text(d, "txtTech", t.data("activ/activity2.dat")); },
     [](InputDialogTest& t) { return t.s.run_files[1] == t.data("activ/activity2.dat"); },
     [](const Scenario& s) { return joined(s.run_files); }, "txtTech"},
    {"frmoptout", with_chooser<frmoptout>(), false, true, false,
     [](InputDialogTest& t) {
       // The fixture creates the Out folder but neither of these files: they are outputs and need
       // not exist yet.
       t.s.run_files[7] = t.root + "/Out/run.qsf";
       t.s.run_files[8] = t.root + "/Out/run.net";
     },
     [](InputDialogTest& t, QWidget* d) { set_text(d, "txtqsf", t.root + "/Out/new.qsf"); },
     [](InputDialogTest& t) { return t.s.run_files[7] == t.root + "/Out/new.qsf"; },
     [](const Scenario& s) { return joined(s.run_files); }, "txtnet"},
};

class PatternTest : public InputDialogTest, public ::testing::WithParamInterface<PatternCase> {
 protected:
  void SetUp() override {
    // The order matters: the base makes root and the files that the seeds refer to, and the seed
    // fills the scenario before the dialog is built on it.
    InputDialogTest::SetUp();
    GetParam().seed(*this);
    dialog = GetParam().make(sv, chooser);
  }
  // ASSERT leaves just this helper, not the test that called it; the test goes on after a failed
  // opening.
  void open() {
    dialog->open_dialog();
    ASSERT_TRUE(dialog->isVisible());
  }
  // Opens, makes the case's change and returns the committed values before it.
  std::string open_and_edit() {
    // Taken before the opening, so anything the opening itself changes in these values also has to
    // be undone by Cancel.
    std::string before = GetParam().snapshot(s);
    dialog->open_dialog();
    GetParam().edit(*this, dialog.get());
    return before;
  }
  QPoint centred_position() const {
    // Uses the size with the window frame, because pos() counts the frame too. On an 800 by 600
    // screen a 401 by 300 window goes to (199, 150), the half pixel dropped.
    QRect screen = dialog->screen()->geometry();
    QSize size = dialog->frameGeometry().size();
    return {screen.x() + (screen.width() - size.width()) / 2,
            screen.y() + (screen.height() - size.height()) / 2};
  }
  std::unique_ptr<FileListDialog> dialog;
};

TEST_P(PatternTest, OpensCentredOrAtItsLaidOutPosition) {
  open();
  // Worked out after the opening, when the window has its final size and frame.
  QPoint expected = GetParam().centred ? centred_position() : dialog->pattern().laid_out;
  EXPECT_EQ(dialog->pos(), expected);
  if (!GetParam().centred) {
    // Makes sure the two placements can be told apart; otherwise a dialog centred by mistake would
    // pass.
    EXPECT_NE(dialog->pos(), centred_position());
  }
  // Moved by the user and closed: the next opening places it the same way.
  dialog->move(expected + QPoint(37, 23));
  QTest::mouseClick(dialog->cancel_button(), Qt::LeftButton);
  ASSERT_FALSE(dialog->isVisible());
  open();
  EXPECT_EQ(dialog->pos(), expected);
}

TEST_P(PatternTest, ClearsItsMarksAtOpening) {
  // Both marks are raised first, so a false afterwards can come just from the opening.
  dialog->cancelled = true;
  dialog->changed = true;
  open();
  EXPECT_EQ(dialog->cancelled, !GetParam().clears_cancelled);
  EXPECT_EQ(dialog->changed, !GetParam().clears_changed);
}

TEST_P(PatternTest, OkCommitsTheEdit) {
  std::string before = open_and_edit();
  // Skipped for geoalloc, whose snapshot includes the working list that the edit has already
  // changed.
  if (!GetParam().edits_working_copy) {
    EXPECT_EQ(GetParam().snapshot(s), before) << "nothing reaches the state before the close";
  }
  QTest::mouseClick(dialog->ok_button(), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(dialog->cancelled);
  EXPECT_TRUE(GetParam().arrived(*this)) << GetParam().snapshot(s);
}

TEST_P(PatternTest, EnterActsAsOk) {
  open_and_edit();
  // The key goes to a text field and not to the OK button, so the dialog itself must turn it into
  // an OK.
  QTest::keyClick(control<QLineEdit>(dialog.get(), GetParam().field), Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(GetParam().arrived(*this)) << GetParam().snapshot(s);
}

TEST_P(PatternTest, EnterOnTheFocusedCancelButtonCancels) {
  std::string before = open_and_edit();
  // The counterpart of the test above: on this button Enter must not commit the edit.
  QTest::keyClick(dialog->cancel_button(), Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->cancelled);
  EXPECT_EQ(GetParam().snapshot(s), before);
}

TEST_P(PatternTest, CancelDiscardsTheEdit) {
  std::string before = open_and_edit();
  QTest::mouseClick(dialog->cancel_button(), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->cancelled);
  EXPECT_EQ(GetParam().snapshot(s), before);
}

TEST_P(PatternTest, EscapeInAnyControlActsAsCancel) {
  // Taken once for all rounds, so a value left behind by one Escape also fails the rounds after
  // it.
  std::string before = GetParam().snapshot(s);
  auto targets = dialog->findChildren<QWidget*>();
  int pressed = 0;
  for (QWidget* w : targets) {
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QListWidget*>(w) &&
        !qobject_cast<QPushButton*>(w))
      continue;
    dialog->open_dialog();
    GetParam().edit(*this, dialog.get());
    // Visibility can be judged just after the opening. A skipped control leaves the dialog open,
    // and the next round edits on top of it; its Escape must discard both edits.
    if (!w->isVisible()) continue;
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible()) << w->objectName().toStdString();
    EXPECT_TRUE(dialog->cancelled) << w->objectName().toStdString();
    EXPECT_EQ(GetParam().snapshot(s), before) << w->objectName().toStdString();
    ++pressed;
    // Closes the dialog even if Escape failed, so that the next control starts from a closed one.
    dialog->hide();
  }
  // The smallest dialog has one field, OK and Cancel, which makes three.
  EXPECT_GE(pressed, 3);
}

TEST_P(PatternTest, TheWindowsCloseCommandDiscardsLikeCancel) {
  std::string before = open_and_edit();
  // Lowered by hand, so that the true expected below must come from the close.
  dialog->cancelled = false;  // an earlier OK
  EXPECT_TRUE(dialog->close());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->cancelled);
  EXPECT_EQ(GetParam().snapshot(s), before);
}

TEST_P(PatternTest, ChoosingTheMenuItemAgainOnlyRaisesTheDialog) {
  open_and_edit();
  // An offset from the opening position: if the second call placed the window again, the position
  // would differ from this one.
  QPoint at = dialog->pos() + QPoint(11, 7);
  dialog->move(at);
  dialog->open_dialog();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->pos(), at);
  QTest::mouseClick(dialog->ok_button(), Qt::LeftButton);
  // Had the second call loaded the fields from the scenario again, the edit would be lost and OK
  // would commit the old values.
  EXPECT_TRUE(GetParam().arrived(*this)) << "the edit survived the second opening";
}

INSTANTIATE_TEST_SUITE_P(NineDialogs, PatternTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv::test
