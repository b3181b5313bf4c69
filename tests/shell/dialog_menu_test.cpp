// The Scenario and Advanced options menus open their dialogs, keep them for
// the whole run, and what is edited in a dialog reaches the saved option
// file through File > Save.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <sstream>

#include "dialogs/inputs/advanced_dialogs.h"
#include "dialogs/scenario/options.h"
#include "dialogs/scenario/period.h"
#include "shell/cv_gui.h"
#include "support/gui/shell_env.h"
#include "support/scripted_chooser.h"

namespace cv::test {
namespace {

// Triggers menu actions by their object names and checks which dialog appears, that the same
// dialog object comes back each time, and that an edit travels from a dialog's OK through File >
// Save into the option file. A table pairs each action with its dialog's caption for the
// parameterised test. Two further tests use the same fixture without a parameter, one for the
// order of the log lines and one for the saved title.
struct MenuDialog {
  const char* item;
  const char* caption;
};

class DialogMenuTest : public ShellTest, public ::testing::WithParamInterface<MenuDialog> {
 protected:
  CVGui& start_with_choosers() {
    env.write_ini();
    CVGui& w = window();
    // The factory is set before start(), so dialogs opened afterwards can be given a scripted
    // chooser instead of one that waits for a user. Each call makes a separate chooser, owned by
    // whoever asked for it.
    w.set_chooser_factory([](QWidget*) -> std::unique_ptr<FileChooser> {
      return std::make_unique<ScriptedChooser>();
    });
    return start();
  }
};

// Searches the application's top-level widgets, since a dialog is a window of its own even when it
// has a parent. Hidden dialogs are passed over, so a dialog that was closed but kept is not found
// until it is shown again, and null means that none is open.
QDialog* open_dialog_named(QWidget* w, const std::string& caption) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(top);
        d && d->isVisible() && d->windowTitle().toStdString() == caption)
      return d;
  (void)w;
  return nullptr;
}

TEST_P(DialogMenuTest, ItemOpensItsDialogOnceAndKeepsIt) {
  CVGui& w = start_with_choosers();
  QAction* item = find_action(&w, GetParam().item);
  ASSERT_NE(item, nullptr);
  item->trigger();
  QDialog* first = open_dialog_named(&w, GetParam().caption);
  ASSERT_NE(first, nullptr) << GetParam().caption;
  item->trigger();  // choosing it again while open only brings it to the front
  EXPECT_EQ(open_dialog_named(&w, GetParam().caption), first);
  // Escape must only hide the dialog. The pointer is used again below, so a dialog that deleted
  // itself on closing would break this test.
  QTest::keyClick(first, Qt::Key_Escape);
  EXPECT_FALSE(first->isVisible());
  item->trigger();
  EXPECT_EQ(open_dialog_named(&w, GetParam().caption), first);
  first->reject();
}

// The action's object name serves as the case name, so no action may be listed twice.
INSTANTIATE_TEST_SUITE_P(Menus, DialogMenuTest,
                         ::testing::Values(MenuDialog{"MnuScen0", "Options"},
                                           MenuDialog{"MnuScen1", "Period"},
                                           MenuDialog{"MnuScen2", "Region"},
                                           MenuDialog{"MnuScen3", "Sources"},
                                           MenuDialog{"mnuadvopt0", "Geographic Allocation"},
                                           MenuDialog{"mnuadvopt1", "Temporal Allocation"},
                                           MenuDialog{"mnuadvopt2", "Growth"},
                                           MenuDialog{"mnuadvopt3", "Equipment Population"},
                                           MenuDialog{"mnuadvopt4", "Phase In"},
                                           MenuDialog{"mnuadvopt5", "EmissionFactors"},
                                           MenuDialog{"mnuadvopt6", "Deterioration Factors"},
                                           MenuDialog{"mnuadvopt7", "Activity"},
                                           MenuDialog{"mnuadvopt8", "Optional Output"}),
                         [](const auto& info) { return std::string(info.param.item); });

// This is a plain test on a parameterised fixture, so GetParam() has no value here and must not be
// called.
TEST_F(DialogMenuTest, PeriodItemLogsBeforeOpening) {
  CVGui& w = start_with_choosers();
  find_action(&w, "MnuScen1")->trigger();
  auto lines = env.log_lines();
  auto selected = std::find(lines.begin(), lines.end(), "Period selected");
  ASSERT_NE(selected, lines.end());
  // Checked before the next line is read, since the entry found could be the last. The two lines
  // must be neighbours, with nothing logged between them.
  ASSERT_NE(std::next(selected), lines.end());
  EXPECT_EQ(*std::next(selected), "Entering Period form load");
  static_cast<QDialog*>(w.period_dialog())->reject();
}

TEST_F(DialogMenuTest, TitleEditedInOptionsIsSavedByFileSave) {
  CVGui& w = start_with_choosers();
  find_action(&w, "MnuScen0")->trigger();
  Options* options = w.options_dialog();
  ASSERT_NE(options, nullptr);
  options->Titleone->setText("Menu Edited Title");
  QTest::mouseClick(options->Command1, Qt::LeftButton);
  ASSERT_FALSE(options->isVisible()) << (host.messages.empty() ? "" : host.messages.back().text);
  find_action(&w, "MnuFiles1")->trigger();
  ASSERT_TRUE(host.messages.empty()) << host.messages.back().text;

  // Binary mode keeps the carriage returns, which the check below needs: with a line end on both
  // sides, it matches the whole title line and not a part of one.
  std::ifstream in(env.opt_path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_THAT(text.str(), ::testing::HasSubstr("\r\nTitle 1            : Menu Edited Title\r\n"));
  EXPECT_THAT(w.VerLbl->text().toStdString(),
              ::testing::StartsWith("Simulation Run Title       : Menu Edited Title"));
}

}  // namespace
}  // namespace cv::test
