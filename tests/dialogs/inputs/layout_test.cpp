// How the nine dialogs look: every caption fits its control and no two
// controls overlap. Each dialog is also saved as a picture (build/shots) and,
// with CVGUI_ROOT_SHOTS set (under Xvfb), the whole screen is captured.
#include <QDir>
#include <QGroupBox>
#include <QMenuBar>
#include <QProcess>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "dialogs/inputs/input_dialogs.h"
#include "input_fixture.h"

namespace cv::test {
namespace {

using Make = std::function<std::unique_ptr<FileListDialog>(Services&, FileChooser&)>;

// One row of the table below. Each test calls make for a fresh dialog, so a change made in one
// test cannot reach another.
struct Dialog {
  const char* name;
  Make make;
  std::vector<std::string> tab_order;  // the controls Tab visits, in order
  // Sorted because the test sorts the letters it collects and compares whole strings: a letter
  // used by two controls comes out doubled and fails.
  std::string access_keys;             // the letters of its access keys, sorted
};

// GoogleTest finds this function by argument-dependent lookup and prints the name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const Dialog& d, std::ostream* os) {
  *os << d.name;
}

template <class D>
Make with_chooser() {
  return [](Services& sv, FileChooser& c) { return std::make_unique<D>(sv, c); };
}

// Must stand above the table that copies it: globals of one source file are initialised in the
// order they are written.
const std::vector<std::string> factor_tabs = {"df_emfac0", "df_emfac1", "df_emfac2", "df_emfac3",
                                              "df_emfac4", "df_emfac5", "df_emfac6", "df_emfac7",
                                              "df_emfac8", "CmdLeave1", "CmdLeave0"};

// frmActiv is built from the services alone, so its row has a lambda of its own instead of
// with_chooser.
const Dialog dialogs[] = {
    {"geoalloc",
     with_chooser<geoalloc>(),
     {"lstalloc", "cmdAddDel0", "cmdAddDel1", "SelEdit", "Command1", "txtalloc", "cmdlookup",
      "cmdfin0", "cmdfin1"},
     "adfhlr"},
    {"frmtemporal",
     with_chooser<frmtemporal>(),
     {"txtSeason", "cmdChange0", "txtRegion", "cmdChange1", "CmdLeave1", "CmdLeave0"},
     "es"},
    {"frmgrow",
     with_chooser<frmgrow>(),
     {"lstGrow", "CmdAdd", "CmdDel", "txtgrow", "Replace", "CmdLeave1", "CmdLeave0"},
     "adrs"},
    {"frmEquip",
     with_chooser<frmEquip>(),
     {"lstEquip", "CmdAdd", "CmdDel", "SelEdit", "Replace", "CmdLeave1", "CmdLeave0"},
     "adr"},
    {"frmTech", with_chooser<frmTech>(), {"txtTech", "Command1", "CmdLeave1", "CmdLeave0"}, "cf"},
    {"Emiss", with_chooser<Emiss>(), factor_tabs, "abcdfnprst"},
    {"Deterior", with_chooser<Deterior>(), factor_tabs, "abcdfnprst"},
    {"frmActiv",
     [](Services& sv, FileChooser&) { return std::make_unique<frmActiv>(sv); },
     {"txtTech", "CmdLeave1", "CmdLeave0"},
     "f"},
    {"frmoptout",
     with_chooser<frmoptout>(),
     {"txtqsf", "cmdChange0", "txtnet", "cmdChange1", "CmdLeave1", "CmdLeave0"},
     "nq"},
};

class LayoutTest : public InputDialogTest, public ::testing::WithParamInterface<Dialog> {};

// Group boxes are not accepted: a frame encloses its controls and would be reported as overlapping
// them.
bool is_control(QWidget* w) {
  return qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w) ||
         qobject_cast<QListWidget*>(w) || qobject_cast<QMenuBar*>(w);
}

TEST_P(LayoutTest, CaptionsFitAndControlsDoNotOverlap) {
  s.run_files[3] = data("season/Season.dat");
  s.growth_files = {data("growth/a.grw"), data("growth/b.grw")};
  s.emfac_files[0] = data("emsfac/thc.emf");
  auto d = GetParam().make(sv, chooser);
  d->open_dialog();
  // Handles the pending show and layout events first, so that the sizes measured below are
  // settled.
  QApplication::processEvents();

  std::vector<std::pair<QWidget*, QRect>> controls;
  for (QWidget* w : d->findChildren<QWidget*>()) {
    if (!w->isVisible() || !is_control(w)) continue;
    // A widget's own position is relative to its parent. Mapping to the dialog gives nested
    // controls the same coordinates as the rest, which the overlap check needs.
    QRect r(w->mapTo(d.get(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(d->rect().contains(r)) << w->objectName().toStdString() << " outside the window";
    if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)) {
      EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString() << " clipped";
      EXPECT_GE(w->height(), w->sizeHint().height()) << w->objectName().toStdString();
    }
    if (auto* f = qobject_cast<QLineEdit*>(w)) {
      // With an average character 7 pixels wide, the field must be at least 280 pixels wide.
      EXPECT_GE(f->width(), f->fontMetrics().averageCharWidth() * 40)
          << w->objectName().toStdString() << " too narrow for a path";
    }
    controls.push_back({w, r});
  }
  // Keeps the test from passing because the search found nothing to compare.
  EXPECT_GE(controls.size(), 3u);
  // Starting j at i + 1 checks each pair once. Controls may touch: one covering x 0 to 9 and a
  // neighbour starting at 10 share no pixel and do not intersect.
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j)
      EXPECT_FALSE(controls[i].second.intersects(controls[j].second))
          << controls[i].first->objectName().toStdString() << " overlaps "
          << controls[j].first->objectName().toStdString();

  QDir().mkpath(CVGUI_BINARY_DIR "/shots");
  QString base = QString(CVGUI_BINARY_DIR "/shots/") + GetParam().name;
  d->grab().save(base + ".png");
  if (qEnvironmentVariableIsSet("CVGUI_ROOT_SHOTS")) {
    // Twenty rounds of 20 ms give the window about 400 ms to be painted on the real screen before
    // it is captured.
    for (int i = 0; i < 20; ++i) {
      QApplication::processEvents();
      QTest::qWait(20);
    }
    QProcess::execute("import", {"-window", "root", base + "-screen.png"});
  }
}

TEST_P(LayoutTest, TabFollowsTheLayoutAndEndsWithOkAndCancel) {
  auto d = GetParam().make(sv, chooser);
  d->open_dialog();
  std::vector<std::string> visited;
  // The focus chain is a ring, so the walk ends when it is back at the dialog. Hidden, disabled
  // and click-only widgets are in the ring too, but Tab passes over them.
  for (QWidget* w = d->nextInFocusChain(); w != d.get(); w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
      visited.push_back(w->objectName().toStdString());
  EXPECT_EQ(visited, GetParam().tab_order);
}

// The letter after a single '&', lower case; 0 for none.
char access_key(const QString& caption) {
  // Stops one short of the end, so a trailing '&' has no letter to read and gives 0.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return caption[i + 1].toLower().toLatin1();
    // Steps over the second half of "&&", which stands for a plain ampersand: "A && &B" gives b.
    ++i;
  }
  return 0;
}

TEST_P(LayoutTest, AccessKeysAreDistinctAndLeadToAControl) {
  auto d = GetParam().make(sv, chooser);
  d->open_dialog();
  std::string keys;
  for (QWidget* w : d->findChildren<QWidget*>()) {
    QString caption;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      caption = l->text();
      // Qt sends a label's access key to its buddy, so a label without one would lead nowhere.
      EXPECT_NE(l->buddy(), nullptr) << w->objectName().toStdString() << " captions no field";
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      caption = b->text();
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      caption = g->title();
    } else if (auto* m = qobject_cast<QMenuBar*>(w)) {
      // Added without a test for 0: a menu title that has no access key puts a zero character into
      // keys and fails the comparison.
      for (QAction* a : m->actions()) keys += access_key(a->text());
    }
    if (char k = access_key(caption)) keys += k;
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, GetParam().access_keys) << "each letter once: no two controls share a key";
}

// The single fields of Phase In and Activity say what file they name.
TEST_F(InputDialogTest, SingleFieldsSayWhatFileTheyName) {
  frmTech tech(sv, chooser);
  frmActiv activ(sv);
  // The first pair spells out its type so that both dialogs are held as QWidget pointers in one
  // list.
  for (auto [d, caption] : {std::pair<QWidget*, const char*>{&tech, "Technology phase-in &file:"},
                            {&activ, "Activity &file:"}}) {
    auto* label = d->findChild<QLabel*>("lblTech");
    ASSERT_NE(label, nullptr) << caption;
    EXPECT_EQ(label->text().toStdString(), caption);
    EXPECT_EQ(label->buddy(), d->findChild<QLineEdit*>("txtTech"));
  }
}

// The dialog name becomes the end of the test name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(NineDialogs, LayoutTest, ::testing::ValuesIn(dialogs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv::test
