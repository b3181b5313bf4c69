/*
 * Creates a small installation in a scratch directory and runs the main window on fakes inside it.
 * ShellEnv writes the folders, stub programs and option file, but cv-gui.ini only when write_ini()
 * is called. ShellTest builds the window on first use, and start() then runs its start-up;
 * started() does both after writing the ini file. The keyboard helpers act on that window.
 */
#include "support/gui/shell_env.h"

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <sstream>

#include "support/sample_option_lines.h"

namespace cv::test {

std::string shell_option_text(const std::string& title, const std::string& message,
                              const std::string& output) {
  std::vector<std::string> lines = sample_file_start(title, "second title");
  const std::vector<std::string> rest = {
      "/ALLOC FILES/",
      "/END/",
      "/POP FILES/",
      "/END/",
      "/EMFAC FILES/",
      "THC exhaust        : emsfac/ExhThc.emf",
      "/END/",
      "/RUNFILES/",
      "MESSAGE            : " + message,
      "OUTPUT DATA        : " + output,
      "/END/",
      "/MY OWN PACKET/",
      "kept as it is",
      "/END/",
  };
  lines.insert(lines.end(), rest.begin(), rest.end());
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

ShellEnv::ShellEnv(const std::string& base) : root("cvgui-shell", base) {
  home = root.make_dir("home");
  model_dir = root.make_dir("model");
  root.make_dir("model/outputs");
  model_exe_path = model_dir + "/calvane.exe";
  write_script(model_exe_path, "exit 0\n");
  opt_path = model_dir + "/base.opt";
  write_file(opt_path, shell_option_text());
  data_dir = root.make_dir("data");
  write_file(data_dir + "/data.me", "");
  access_exe = root.make_dir("access") + "/msaccess.exe";
  write_script(access_exe, "exit 0\n");
}

// The first five values each get a tab and their key, so the second line reads calvane.exe, tab,
// ":model executable". Further values stand alone, and fewer than five give a shorter file.
void ShellEnv::write_ini(const std::vector<std::string>& values) {
  static const char* const keys[] = {":model directory", ":model executable", ":input option file",
                                     ":Data dir", ":ACCESS executable"};
  std::string text;
  for (size_t i = 0; i < values.size(); ++i)
    text += values[i] + (i < 5 ? std::string("\t") + keys[i] : std::string()) + "\r\n";
  write_file(ini_path(), text);
}

void ShellEnv::write_ini() {
  write_ini({model_dir, "calvane.exe", "base.opt", data_dir, access_exe});
}

std::vector<std::string> ShellEnv::log_lines() const {
  std::istringstream in(read_file(home + "/region.txt"));
  // Splits at LF alone; a CR before it would stay in the line.
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ShellTest::ShellTest(const std::string& base) : env(base) {
  // RecordingHost also returns this from state_dir() while state_directory is empty, so both
  // directories are the scratch home.
  host.program_directory = env.home;
}

ShellTest::~ShellTest() {
  // Destroying the window here, before the members go, lets pending widget deletions run while the
  // state, host and database still exist, and keeps them out of the next test.
  gui.reset();
  process_deferred_deletes();
}

CVGui& ShellTest::window() {
  if (!gui) gui = std::make_unique<CVGui>(state, host, db, chooser);
  return *gui;
}

CVGui& ShellTest::start() {
  window().startup();
  return *gui;
}

CVGui& ShellTest::started() {
  // This overwrites cv-gui.ini, so a test with its own values calls env.write_ini(values) and then
  // start() instead.
  env.write_ini();
  CVGui& w = start();
  host.messages.clear();
  return w;
}

std::string memory_folder() {
  std::error_code ec;
  return std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
             ? "/dev/shm"
             : "";
}

QAction* find_action(QWidget* window, const std::string& name) {
  return window->findChild<QAction*>(QString::fromStdString(name));
}

bool choose_by_keys(QWidget* window, Qt::Key menu_key, Qt::Key item_key) {
  window->show();
  window->activateWindow();
  // The key events need an active window, and the wait gives up after a timeout. A true result
  // later means only that the item's key was sent to an open menu, not that an item answered to
  // it.
  if (!QTest::qWaitForWindowActive(window)) return false;
  QTest::keyClick(window, menu_key, Qt::AltModifier);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return false;
  QTest::keyClick(menu, item_key);
  return true;
}

void process_deferred_deletes() {
  // processEvents() does not carry out deferred deletions outside an event loop, so they are sent
  // by type first, for all objects. The second call handles whatever those deletions posted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace cv::test
