// What every scenario dialog shares as a window: one access key per
// control, none used twice, and a tab order that follows the layout.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <span>

#include "dialogs/scenario/options.h"
#include "dialogs/scenario/period.h"
#include "dialogs/scenario/region.h"
#include "dialogs/scenario/sources.h"
#include "scenario_fixture.h"

namespace cv::test {
namespace {

// The access key of a caption ("&Add" gives 'A'; "&&" is a plain '&').
QChar access_key(const QString& caption) {
  // The loop stops one character short of the end, so a lone '&' in last place gives no key.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return caption[i + 1].toUpper();
    // Steps over the second '&' of a pair, which would otherwise be read as the start of a key:
    // "R&&D &Set" gives 'S', not 'D'.
    ++i;
  }
  return {};
}

// Widgets of other classes give an empty caption, for which access_key returns a null QChar, and
// the uniqueness test passes over them.
QString caption_of(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  return {};
}

struct DialogCase {
  const char* name;
  std::function<std::unique_ptr<ScenarioDialog>(Services&)> make;
};

class DialogLayoutTest : public ScenarioTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogLayoutTest, AccessKeysAreUnique) {
  std::unique_ptr<ScenarioDialog> dlg = GetParam().make(sv);
  std::map<QChar, QString> owners;
  // findChildren searches the whole tree and returns hidden widgets too, so controls that are not
  // on view together still may not share a key.
  for (QWidget* w : dlg->findChildren<QWidget*>()) {
    const QChar key = access_key(caption_of(w));
    if (key.isNull()) continue;
    // emplace leaves the first owner in place when the key is taken, so the failure text can name
    // both captions.
    EXPECT_TRUE(owners.emplace(key, caption_of(w)).second)
        << "Alt+" << QString(key).toStdString() << ": " << owners[key].toStdString() << " and "
        << caption_of(w).toStdString();
  }
  // Keeps the test from passing without having compared anything, as it would if no caption had a
  // key.
  EXPECT_FALSE(owners.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogLayoutTest,
    ::testing::Values(
        DialogCase{"Options", [](Services& s) { return std::make_unique<Options>(s); }},
        DialogCase{"Period", [](Services& s) { return std::make_unique<Periodfrm>(s); }},
        DialogCase{"Region", [](Services& s) { return std::make_unique<Region>(s); }},
        DialogCase{"Sources", [](Services& s) { return std::make_unique<sorces>(s); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The widgets that the Tab key reaches, in order, among those given.
std::vector<QWidget*> tab_order(QWidget* first, const std::vector<QWidget*>& among) {
  // The focus chain is a ring through the widgets of the window, including labels and others that
  // take no focus. The walk therefore ends when it is back at first, and the list in among picks
  // out the widgets whose order matters.
  std::vector<QWidget*> order;
  QWidget* w = first;
  do {
    if (std::find(among.begin(), among.end(), w) != among.end()) order.push_back(w);
    w = w->nextInFocusChain();
  } while (w != first);
  return order;
}

TEST_F(ScenarioTest, RegionTabsFromTheLevelsThroughThePickListsToTheButtons) {
  Region dlg(sv);
  const std::vector<QWidget*> among = {dlg.optreg[3], dlg.States,    dlg.Counties, dlg.AddSel,
                                       dlg.Delsel,    dlg.Regselect, dlg.Command1, dlg.Command2};
  // The walk starts at optreg[3], so equality means that the other seven follow in the listed
  // order before the ring closes.
  EXPECT_EQ(tab_order(dlg.optreg[3], among), among);
}

// Tab into a group of option buttons lands on its checked button, from
// either side, and leaves the group with the next Tab.
struct GroupCase {
  const char* name;
  // Runs before make and before the window opens, so the dialog is filled from the changed
  // scenario.
  std::function<void(Scenario&)> set_up;
  std::function<std::unique_ptr<ScenarioDialog>(Services&)> make;
  std::function<std::vector<QRadioButton*>(ScenarioDialog&)> group;
  // Index into the vector that group returns.
  size_t checked;
};

class OptionGroupTabTest : public ScenarioTest, public ::testing::WithParamInterface<GroupCase> {};

// Walks the focus chain from a button at the edge of the group to the nearest widget outside it
// that Tab can stop at: one with the TabFocus bit, visible and enabled. Visibility counts, so the
// window must be open first. If there is no such widget, the walk comes round and returns from
// itself.
QWidget* neighbour(QWidget* from, const std::vector<QRadioButton*>& group, bool forward) {
  QWidget* w = from;
  do {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
  } while (w != from && (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled() ||
                         std::find(group.begin(), group.end(), w) != group.end()));
  return w;
}

TEST_P(OptionGroupTabTest, TabLandsOnTheCheckedButton) {
  GetParam().set_up(state);
  std::unique_ptr<ScenarioDialog> dlg = GetParam().make(sv);
  open_window(*dlg);
  const std::vector<QRadioButton*> group = GetParam().group(*dlg);
  QRadioButton* checked = group[GetParam().checked];
  // The rest means nothing unless the scenario value has checked the expected button.
  ASSERT_TRUE(checked->isChecked());
  QWidget* before = neighbour(group.front(), group, false);
  QWidget* after = neighbour(group.back(), group, true);
  before->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(before, Qt::Key_Tab);
  auto name = [](QWidget* w) { return w ? w->objectName().toStdString() : std::string("none"); };
  EXPECT_EQ(QApplication::focusWidget(), checked)
      << "Tab into the group from " << name(before) << " went to "
      << name(QApplication::focusWidget());
  QTest::keyClick(checked, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after) << "Tab out of the group";
  QTest::keyClick(after, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), checked) << "Shift+Tab back into the group";
}

// Copies the first shown buttons of the array; shown must not exceed its size.
std::vector<QRadioButton*> buttons_of(std::span<QRadioButton*> all, size_t shown) {
  return {all.begin(), all.begin() + std::ptrdiff_t(shown)};
}

// The group function casts to the dialog class that make creates in the same case, so the two must
// be changed together. "LOW" checks altitude[1] and region level 2 checks optreg[2], hence the
// indices 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Groups, OptionGroupTabTest,
    ::testing::Values(
        GroupCase{
            "OptionsAltitudeLow", [](Scenario&) {},
            [](Services& s) {
              s.state.altitudestr = "LOW";
              return std::make_unique<Options>(s);
            },
            [](ScenarioDialog& d) { return buttons_of(static_cast<Options&>(d).altitude, 2); }, 1},
        GroupCase{"RegionLevelCounty", [](Scenario& s) { s.region_level = 2; },
                  [](Services& s) { return std::make_unique<Region>(s); },
                  [](ScenarioDialog& d) { return buttons_of(static_cast<Region&>(d).optreg, 4); },
                  2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv::test
