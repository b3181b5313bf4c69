// Shared set-up of the input-file dialog tests: a scenario with its services,
// the recording host and scripted chooser, and a data directory whose folder
// names are in other letter cases than the program spells them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "state/scenario.h"
#include "state/services.h"
#include "support/fake_reports_db.h"
#include "support/recording_host.h"
#include "support/scripted_chooser.h"

namespace cv::test {

class NoShell : public ShellHooks {
 public:
  void show_status() override {}
};

class InputDialogTest : public ::testing::Test {
 public:
  void SetUp() override {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    root =
        (fs::temp_directory_path() / ("cvin_" + std::to_string(::getpid()) + "_" + name)).string();
    fs::remove_all(root);
    // On disk: "Data/Allocate", "Data/GROWTH", ... while the program asks for
    // "ALLOCATE", "growth" and so on.
    for (const char* f : {"Allocate/ca_const.alo",
                          "Allocate/CA_POP.ALO",
                          "Allocate/ca_farms.alo",
                          "Allocate/nv_const.alo",
                          "Allocate/national.alo",
                          "Allocate/ca_xref.xrf",
                          "Allocate/us_xref.xrf",
                          "Allocate/.hidden.alo",
                          "GROWTH/a.grw",
                          "GROWTH/b.grw",
                          "GROWTH/c.grw",
                          "GROWTH/d.grw",
                          "Pop/ca.pop",
                          "Pop/nv.pop",
                          "Pop/or.pop",
                          "Pop/AZ.POP",
                          "season/Season.dat",
                          "season/region.dat",
                          "Tech/tech.dat",
                          "Tech/tech2.dat",
                          "Activ/activity.dat",
                          "Activ/activity2.dat",
                          "EmsFac/thc.emf",
                          "EmsFac/co.emf",
                          "EmsFac/nox.emf",
                          "DetFac/thc.det",
                          "DetFac/co.det"})
      make_file("Data/" + std::string(f));
    fs::create_directories(root + "/Data/Allocate/folder.alo");
    fs::create_directories(root + "/Out");
    s.data_dir = root + "/data";  // resolved case-blind
    s.out_data_dir = root + "/Out";
    s.app_title = "US ZTA CALVANE MODEL";
    start_dir = host.current_dir();
    host.program_directory = root;
    elsewhere = root + "/Out";
  }
  void TearDown() override {
    // The dialogs move the current directory into the fixture; leave it
    // where the test found it before the fixture goes.
    host.set_current_dir(start_dir);
    std::filesystem::remove_all(root);
  }

  void make_file(const std::string& rel) {
    auto p = std::filesystem::path(root) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "x\n";
  }
  // A path text to a fixture file as the state would hold it.
  std::string data(const std::string& rel) const { return root + "/data/" + rel; }

  // The current directory as a chooser leaves it: somewhere else.
  void wander() { ASSERT_TRUE(host.set_current_dir(elsewhere)); }
  bool at_program_dir() { return host.current_dir() == root; }

  std::vector<std::string> texts() const { return host.message_texts(); }

  std::string root, elsewhere, start_dir;
  Scenario s;
  RecordingHost host;
  FakeReportsDb db;
  NoShell shell;
  Services sv{s, host, db, shell};
  ScriptedChooser chooser;
};

// A fixture for one kind of dialog: SetUp seeds the scenario, then makes
// (and usually opens) the dialog.
template <class Dialog>
class DialogTest : public InputDialogTest {
 protected:
  void make() { d = std::make_unique<Dialog>(sv, chooser); }
  void make_open() {
    make();
    d->open_dialog();
  }
  void ok() { QTest::mouseClick(d->ok_button(), Qt::LeftButton); }
  void cancel() { QTest::mouseClick(d->cancel_button(), Qt::LeftButton); }
  std::unique_ptr<Dialog> d;
};

// The chooser was shown in its open form, a cancel reported as a failure,
// with these settings.
inline void expect_pick(const ChooserShow& show, const std::string& title,
                        const std::string& filter, int filter_index, const std::string& init_dir) {
  EXPECT_FALSE(show.save);
  EXPECT_TRUE(show.cancel_error);
  EXPECT_EQ(show.title, title);
  EXPECT_EQ(show.filter, filter);
  EXPECT_EQ(show.filter_index, filter_index);
  EXPECT_EQ(show.init_dir, init_dir);
}

// Control lookup and user actions on a dialog.
template <class T>
T* control(QWidget* dialog, const QString& name) {
  T* c = dialog->findChild<T*>(name);
  EXPECT_NE(c, nullptr) << "no control " << name.toStdString();
  return c;
}

inline void click(QWidget* dialog, const QString& button) {
  if (auto* b = control<QPushButton>(dialog, button)) QTest::mouseClick(b, Qt::LeftButton);
}

inline void set_text(QWidget* dialog, const QString& field, const std::string& text) {
  if (auto* f = control<QLineEdit>(dialog, field)) f->setText(QString::fromStdString(text));
}

inline std::string text_of(QWidget* dialog, const QString& field) {
  auto* f = control<QLineEdit>(dialog, field);
  return f ? f->text().toStdString() : std::string();
}

// A caption as the user reads it: without its access-key marker.
inline std::string shown(const QString& caption) {
  QString text = caption;
  return text.replace(QRegularExpression("&(.)"), "\\1").toStdString();
}

inline std::vector<std::string> lines_of(QWidget* dialog, const QString& list) {
  std::vector<std::string> out;
  if (auto* l = control<QListWidget>(dialog, list))
    for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text().toStdString());
  return out;
}

// A click on a list entry, with Ctrl for extended selection.
inline void click_row(QWidget* dialog, const QString& list, int row,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
  auto* l = control<QListWidget>(dialog, list);
  if (!l) return;
  QRect r = l->visualItemRect(l->item(row));
  QTest::mouseClick(l->viewport(), Qt::LeftButton, mods, r.center());
}

}  // namespace cv::test
