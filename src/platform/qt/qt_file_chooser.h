// The file selection dialog over QFileDialog. The '|'-separated filter text
// becomes Qt name filters: blanks around patterns dropped, "*.*" meaning
// every file, patterns matched without regard to case.
//
// Programs on this host have no ".exe": while the filter in use holds the
// pattern "*.exe" (the first start's "model (*.exe)" and "option (*.exe)"),
// the dialog also lists executable files whose name has no extension, so the
// core model and the database program can be chosen. The filter texts stay
// as the callers give them.
#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>

#include "platform/file_chooser.h"

class QFileDialog;
class QWidget;

namespace cv {

// The Qt name filters for a filter text, one per description/pattern pair:
// the description without a trailing "(...)" group, then the patterns in
// parentheses ("*.*" given as "*").
QStringList qt_name_filters(const std::string& filter);

// Sits between the dialog's file system model and its views. The model
// marks the files that miss the name filters as disabled instead of hiding
// them; this proxy hides them again, except executable files without an
// extension while "*.exe" is one of the name filters, which it lists as
// enabled.
class HostPatternProxy : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

 private:
  // Whether a file the name filters miss is a program this host would run
  // where the filters ask for "*.exe".
  bool is_host_program(const QModelIndex& source_index) const;
};

class QtFileChooser : public FileChooser {
 public:
  explicit QtFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
  void set_parent(QWidget* parent) { parent_ = parent; }

  // Sets up the dialog from the properties, as run() shows it; public so the
  // set-up can be checked without showing it.
  void configure(QFileDialog& dialog, bool save) const;

 protected:
  std::optional<std::string> run(bool save) override;
  std::vector<std::string> run_many() override;

 private:
  static void use_host_patterns(QFileDialog& dialog);
  static void fit_columns(QFileDialog& dialog);
  static void fit_sidebar(QFileDialog& dialog);

  QWidget* parent_;
};

}  // namespace cv
