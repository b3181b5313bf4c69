// What every scenario dialog shares as a window: one access key per
// control, none used twice, and a tab order that follows the layout.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <functional>
#include <map>
#include <memory>

#include "dialogs/scenario/options.h"
#include "dialogs/scenario/period.h"
#include "dialogs/scenario/region.h"
#include "dialogs/scenario/sources.h"
#include "scenario_fixture.h"

namespace cv::test {
namespace {

// The access key of a caption ("&Add" gives 'A'; "&&" is a plain '&').
QChar access_key(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return caption[i + 1].toUpper();
    ++i;
  }
  return {};
}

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
  for (QWidget* w : dlg->findChildren<QWidget*>()) {
    const QChar key = access_key(caption_of(w));
    if (key.isNull()) continue;
    EXPECT_TRUE(owners.emplace(key, caption_of(w)).second)
        << "Alt+" << QString(key).toStdString() << ": " << owners[key].toStdString() << " and "
        << caption_of(w).toStdString();
  }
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
  EXPECT_EQ(tab_order(dlg.optreg[3], among), among);
}

}  // namespace
}  // namespace cv::test
