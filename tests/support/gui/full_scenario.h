// The main window on an installation whose option file holds every packet
// the dialogs edit, with the data files it names: tests that walk a dialog
// from its menu item to the bytes File > Save writes.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <string>
#include <vector>

#include "support/gui/shell_env.h"
#include "support/packet_lines.h"

namespace cv::test {

class FullScenarioTest : public ShellTest {
 public:
  // The path of a file of the data directory (rel: "ALLOCATE/tx_const.alo").
  std::string data(const std::string& rel) const { return env.data_dir + "/" + rel; }

 protected:
  FullScenarioTest();
  // Starts the window on the installation (scripted choosers in the input
  // dialogs), the start-up's messages forgotten.
  CVGui& start_full();

  // A menu item chosen by its keys (Alt and the menu's key, then the
  // item's); the dialog it opened, by its caption.
  QDialog* open_by_keys(Qt::Key menu, Qt::Key item, const std::string& caption);
  // File > Save by its keys; the bytes of the option file afterwards.
  std::string save_by_keys();
  // The current bytes of the option file.
  std::string option_bytes() const;

  // The option file's text as laid out.
  std::string full_option_text() const;
};

// The dialog shown with that caption, or nullptr.
QDialog* shown_dialog(const std::string& caption);
// A control of a dialog by its name; fails the test when it is missing.
QLineEdit* field(QWidget* dialog, const char* name);
QListWidget* list(QWidget* dialog, const char* name);
QAbstractButton* button(QWidget* dialog, const char* name);
// The line of a packet that begins with label; "" when there is none.
std::string line_of(const std::string& text, const std::string& name, const std::string& label);

// What a user does to a control: replaces a field's text by typing, presses
// a button (an option button on its circle), clicks a line of a list.
void type_text(QLineEdit* f, const std::string& text);
void press(QAbstractButton* b);
void click_line(QListWidget* l, int row);

}  // namespace cv::test
