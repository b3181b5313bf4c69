// The file selection dialog over QFileDialog. The '|'-separated filter text
// becomes Qt name filters: blanks around patterns dropped, "*.*" meaning
// every file, patterns matched without regard to case.
#pragma once

#include <QStringList>

#include "platform/file_chooser.h"

class QFileDialog;
class QWidget;

namespace cv {

// The Qt name filters for a filter text, one per description/pattern pair:
// the description without a trailing "(...)" group, then the patterns in
// parentheses ("*.*" given as "*").
QStringList qt_name_filters(const std::string& filter);

class QtFileChooser : public FileChooser {
 public:
  explicit QtFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
  void set_parent(QWidget* parent) { parent_ = parent; }

  // Sets up the dialog from the properties, as run() shows it; public so the
  // set-up can be checked without showing it.
  void configure(QFileDialog& dialog, bool save) const;

 protected:
  std::optional<std::string> run(bool save) override;

 private:
  QWidget* parent_;
};

}  // namespace cv
