// What the four scenario dialogs share: their life cycle as modeless
// windows kept for the whole run (opening, closing by OK or by Cancel, which
// Escape and the window's close command are too, keys seen anywhere in the
// dialog) and the
// builders of their controls (framed option button groups, lists, buttons).
#pragma once

#include <QAbstractItemView>
#include <QDialog>
#include <functional>
#include <initializer_list>
#include <span>

#include "state/services.h"

class QBoxLayout;
class QGroupBox;
class QHBoxLayout;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace cv {

class ScenarioDialog : public QDialog {
  Q_OBJECT

 public:
  // Shows the dialog modeless and fills it; raises it when it is open.
  void open_dialog();

 signals:
  // The dialog has closed, by OK or by Cancel, and has committed or
  // discarded what it edited.
  void closed();

 protected:
  ScenarioDialog(Services& sv, const char* name, const char* caption, QWidget* parent);

  // The dialog's opening steps, run before it is shown.
  virtual void opening() = 0;
  // The closing steps, whichever way the dialog closes.
  virtual void closing() {}
  // Cancel and the Escape key.
  virtual void cancel() = 0;
  // A key pressed anywhere in the dialog (after watch_keys); true when the
  // dialog handled it.
  virtual bool key_pressed(int key);

  // Runs the closing steps and removes the window (the object stays).
  void finish();
  // Removes the window without the closing steps: Cancel, which commits
  // nothing.
  void dismiss();
  // Lets key_pressed see the keys of every control of the dialog.
  void watch_keys();

  bool eventFilter(QObject* watched, QEvent* event) override;
  // The window's close command is Cancel, as Escape is: it never commits
  // values that were not checked.
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

  Services& sv;

 private:
  bool closing_ = false;  // finish or dismiss is removing the window
};

// A push button named name.
QPushButton* push_button(QWidget* parent, const char* name, const char* caption);
// A row of buttons on the right of a layout's row.
QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons);

// A frame of option buttons named name0, name1, ...: buttons[i] gets
// captions[i]; the first `shown` buttons are laid out in columns `rows`
// high, the others exist but are never shown.
QGroupBox* option_group(QWidget* parent, const char* frame_caption, const char* name,
                        std::span<const char* const> captions, std::span<QRadioButton*> buttons,
                        int rows, int shown);
// Calls clicked(i) whenever buttons[i] becomes the selected button.
void on_select(std::span<QRadioButton*> buttons, QObject* receiver,
               std::function<void(int)> clicked);

// A list named name with the given selection mode and least size.
QListWidget* list_box(QWidget* parent, const char* name, QAbstractItemView::SelectionMode mode,
                      int width, int height);
// A list with its caption above it, added to a row.
QListWidget* labelled_list(QWidget* parent, QBoxLayout* into, const char* name, const char* caption,
                           QAbstractItemView::SelectionMode mode, int width, int height);

}  // namespace cv
