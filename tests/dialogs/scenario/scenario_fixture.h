// What the scenario dialog tests share: a scenario with its services
// (recording host, fake reports database, a shell that counts status
// refreshes) and small helpers for the dialogs' controls.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "dialogs/scenario/dialog_parts.h"
#include "platform/qt/qt_text.h"
#include "state/scenario.h"
#include "state/services.h"
#include "support/fake_reports_db.h"
#include "support/packet_lines.h"
#include "support/recording_host.h"

namespace cv::test {

class CountingShell : public ShellHooks {
 public:
  void show_status() override { ++status_shown; }
  int status_shown = 0;
};

class ScenarioTest : public ::testing::Test {
 protected:
  Scenario state;
  RecordingHost host;
  FakeReportsDb db;
  CountingShell shell;
  Services sv{state, host, db, shell};

  std::vector<std::string> messages() const { return host.message_texts(); }
  bool logged(const std::string& line) const {
    for (const auto& l : host.log_lines())
      if (l == line) return true;
    return false;
  }
};

inline std::string text_of(const QLineEdit* e) {
  return from_qt(e->text());
}

inline std::vector<std::string> lines_of(const QListWidget* list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list->count(); ++i) lines.push_back(from_qt(list->item(i)->text()));
  return lines;
}

// Waits until a dialog is shown and makes it the active window, so keys and
// focus reach it as they reach the user's window.
inline void make_active(QWidget* dialog) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  QApplication::setActiveWindow(dialog);
}

// Opens a dialog as its menu item does and makes it active.
inline void open_window(ScenarioDialog& dialog) {
  dialog.open_dialog();
  make_active(&dialog);
}

// Clicks a button as the user does; an option button on its indicator.
inline void click(QAbstractButton* b) {
  if (qobject_cast<QRadioButton*>(b))
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  else
    QTest::mouseClick(b, Qt::LeftButton);
}

// Clicks a line of a list as the user does.
inline void click_line(QListWidget* list, int row, Qt::KeyboardModifiers mods = {}) {
  QListWidgetItem* item = list->item(row);
  ASSERT_NE(item, nullptr);
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualItemRect(item).center());
}

inline void double_click_line(QListWidget* list, int row) {
  QListWidgetItem* item = list->item(row);
  ASSERT_NE(item, nullptr);
  list->scrollToItem(item);
  const QPoint at = list->visualItemRect(item).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Replaces a field's text by typing, as the user does.
inline void type_into(QLineEdit* field, const std::string& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, to_qt(text));
}

}  // namespace cv::test
