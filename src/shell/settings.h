// The program's own settings, kept apart from cv-gui.ini (whose lines are
// read by position and hold nothing else): cv-gui-settings.ini, an INI file
// in cv-gui.ini's directory. Today: the recently used option files.
#pragma once

#include <QSettings>
#include <QStringList>
#include <string>

namespace cv {

class Settings {
 public:
  // dir: the directory of cv-gui.ini (native path).
  explicit Settings(const std::string& dir);

  static constexpr int recent_limit = 8;
  // Native paths of the last option files read or saved, newest first.
  QStringList recent_files() const;
  // Puts path first, once, keeping at most recent_limit entries.
  void add_recent_file(const QString& native_path);
  void remove_recent_file(const QString& native_path);
  void clear_recent_files();

  QString file_name() const { return settings_.fileName(); }

 private:
  void store(const QStringList& files);
  QSettings settings_;
};

}  // namespace cv
