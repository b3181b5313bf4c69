/*
 * Lays out an installation with the data files its option text names, then works the dialogs
 * through key and mouse events. The constructor writes the files and scripts the database answers;
 * start_full() has to run next, because it creates the window the key helpers act on. A test then
 * opens a dialog, finds controls by object name, types or clicks, saves, and checks the option
 * file's bytes. The lookup helpers record a failure and return null for a missing control, and the
 * input helpers stop on that null.
 */
#include "support/gui/full_scenario.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <sstream>

#include "base/text.h"
#include "platform/file_chooser.h"
#include "state/lookup_queries.h"
#include "support/sample_option_lines.h"
#include "support/scripted_chooser.h"

namespace cv::test {

namespace {

// Holds more files than the option text names, tx_const.alo and season2.dat among them, so a test
// has existing files left to choose in a dialog.
const char* const data_files[] = {
    "ALLOCATE/us_const.alo",
    "ALLOCATE/us_pop.alo",
    "ALLOCATE/tx_const.alo",
    "ALLOCATE/tx_pop.alo",
    "ALLOCATE/ca_const.alo",
    "ALLOCATE/xref.xrf",
    "POP/US.pop",
    "POP/TX.pop",
    "POP/CA.pop",
    "growth/a.grw",
    "growth/b.grw",
    "emsfac/thc.emf",
    "emsfac/co.emf",
    "emsfac/co2.emf",
    "detfac/thc.det",
    "detfac/co.det",
    "detfac/co2.det",
    "season/season.dat",
    "season/season2.dat",
    "season/season3.dat",
    "season/region.dat",
    "tech/tech.dat",
    "tech/tech2.dat",
    "tech/tech3.dat",
    "activ/act.dat",
    "activ/act2.dat",
    "activ/act3.dat",
};

// One equipment row for the source category reader's lookup of a code.
FakeResult equipment_row(const std::string& scc, const std::string& equip) {
  return {{"SCC", "EQUIP", "Engine Type", "Classification"},
          {{scc, equip, "Diesel", "Construction"}}};
}

}  // namespace

FullScenarioTest::FullScenarioTest() {
  namespace fs = std::filesystem;
  for (const char* rel : data_files) {
    // Many entries share a folder; create_directories accepts one that is already there.
    fs::create_directories(fs::path(data(rel)).parent_path());
    write_file(data(rel), "data\r\n");
  }
  write_file(env.opt_path, full_option_text());
  // These two codes are the ones listed under /SOURCE CATEGORY/ in full_option_text(). A code
  // added there needs its own answer here.
  db.on(scc_lookup_sql, {"2270002003"}, equipment_row("2270002003", "Pavers"));
  db.on(scc_lookup_sql, {"2270002006"}, equipment_row("2270002006", "Rollers"));
}

std::string FullScenarioTest::full_option_text() const {
  std::vector<std::string> lines = sample_file_start("BASE RUN", "SECOND TITLE");
  // Labels are padded to 19 characters so that the colon is the 20th, and the source category
  // lines carry 19 blanks in the label's place.
  const std::vector<std::string> rest = {
      "/ALLOC FILES/",
      "Contruction empl.  :" + data("ALLOCATE/us_const.alo"),
      "Census population  :" + data("ALLOCATE/us_pop.alo"),
      "/END/",
      "/POP FILES/",
      "Population File    : " + data("POP/US.pop"),
      "Population File    : " + data("POP/TX.pop"),
      "/END/",
      "/GROWTH FILES/",
      "Growth FILE        : " + data("growth/a.grw"),
      "Growth FILE        : " + data("growth/b.grw"),
      "/END/",
      "/EMFAC FILES/",
      "THC exhaust        : " + data("emsfac/thc.emf"),
      "/END/",
      "/DETERIORATE FILES/",
      "THC exhaust        : " + data("detfac/thc.det"),
      "/END/",
      "/RUNFILES/",
      "ALLOC XREF         : " + data("ALLOCATE/xref.xrf"),
      "ACTIVITY           : " + data("activ/act.dat"),
      "TECHNOLOGY         : " + data("tech/tech.dat"),
      "SEASONALITY        : " + data("season/season.dat"),
      "REGIONS            : " + data("season/region.dat"),
      "MESSAGE            : outputs\\run.msg",
      "OUTPUT DATA        : outputs\\run.out",
      "QSF3 AMS           : ",
      "/END/",
      "/SOURCE CATEGORY/",
      "                   :2270002003",
      "                   :2270002006",
      "/END/",
      "/MY OWN PACKET/",
      "kept as it is",
      "/END/",
  };
  lines.insert(lines.end(), rest.begin(), rest.end());
  std::string text;
  // Lines end in CR LF; packet_of() drops the CR again, so tests compare lines without it.
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

CVGui& FullScenarioTest::start_full() {
  env.write_ini();
  // Installed between building the window and running its start-up. Each call of the factory makes
  // a new ScriptedChooser, separate from the fixture's own chooser member.
  window().set_chooser_factory(
      [](QWidget*) -> std::unique_ptr<FileChooser> { return std::make_unique<ScriptedChooser>(); });
  CVGui& w = start();
  host.messages.clear();
  return w;
}

// The dialog must already be visible when the key click returns, so this cannot serve one that
// blocks in exec(). The checks are non-fatal because the function returns a value; a caller can
// get null back.
QDialog* FullScenarioTest::open_by_keys(Qt::Key menu, Qt::Key item, const std::string& caption) {
  EXPECT_TRUE(choose_by_keys(gui.get(), menu, item)) << caption;
  QDialog* d = shown_dialog(caption);
  EXPECT_NE(d, nullptr) << caption;
  return d;
}

std::string FullScenarioTest::save_by_keys() {
  // Nothing waits after the keys: the bytes are read as soon as the key click returns, so the save
  // must be complete by then.
  EXPECT_TRUE(choose_by_keys(gui.get(), Qt::Key_F, Qt::Key_S));
  return option_bytes();
}

std::string FullScenarioTest::option_bytes() const {
  // The path comes from the state, not from env.opt_path, so the file read is the one currently
  // selected.
  return read_file(join_path(state.opt_dir, state.opt_file));
}

// Hidden windows are skipped because a closed dialog that still awaits deletion stays in the
// top-level list with the same caption.
QDialog* shown_dialog(const std::string& caption) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(top);
        d && d->isVisible() && d->windowTitle().toStdString() == caption)
      return d;
  return nullptr;
}

QLineEdit* field(QWidget* dialog, const char* name) {
  // A null dialog leads to a failed expectation instead of a crash, so the result of a failed
  // open_by_keys() can be passed straight in.
  auto* f = dialog ? dialog->findChild<QLineEdit*>(name) : nullptr;
  EXPECT_NE(f, nullptr) << name;
  return f;
}

QListWidget* list(QWidget* dialog, const char* name) {
  auto* l = dialog ? dialog->findChild<QListWidget*>(name) : nullptr;
  EXPECT_NE(l, nullptr) << name;
  return l;
}

QAbstractButton* button(QWidget* dialog, const char* name) {
  auto* b = dialog ? dialog->findChild<QAbstractButton*>(name) : nullptr;
  EXPECT_NE(b, nullptr) << name;
  return b;
}

std::string line_of(const std::string& text, const std::string& name, const std::string& label) {
  // Searching backwards from position 0 matches only at the start of a line. The first match wins:
  // "Population File" in /POP FILES/ gives the US.pop line, not the TX.pop one.
  for (const std::string& line : packet_of(text, name))
    if (line.rfind(label, 0) == 0) return line;
  return "";
}

void type_text(QLineEdit* f, const std::string& text) {
  ASSERT_NE(f, nullptr);
  f->setFocus();
  // Selecting everything lets one Delete empty the field, so typing an empty text clears it. Key
  // events also raise the edit signals of real typing, which setText() would not.
  f->selectAll();
  QTest::keyClick(f, Qt::Key_Delete);
  QTest::keyClicks(f, QString::fromStdString(text));
}

void press(QAbstractButton* b) {
  ASSERT_NE(b, nullptr);
  // A click goes to the widget's centre by default, which in a wide radio button can lie beyond
  // its label and do nothing. Eight pixels from the left at half height hits the circle.
  if (qobject_cast<QRadioButton*>(b))
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  else
    QTest::mouseClick(b, Qt::LeftButton);
}

void click_line(QListWidget* l, int row) {
  ASSERT_NE(l, nullptr);
  QListWidgetItem* item = l->item(row);
  ASSERT_NE(item, nullptr) << row;
  // The item's rectangle is in viewport coordinates and lies outside the visible area until the
  // line is scrolled in. Hence the scroll comes first and the click goes to the viewport.
  l->scrollToItem(item);
  QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(item).center());
}

}  // namespace cv::test
