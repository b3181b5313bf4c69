// The program's own settings, kept apart from cv-gui.ini (whose lines are
// read by position and hold nothing else): cv-gui-settings.ini, an INI file
// in cv-gui.ini's directory: the recently used option files and what the
// Batch window keeps.
#pragma once

#include <QSettings>
#include <QStringList>
#include <optional>
#include <string>

namespace cv {

// What the Batch window keeps between sessions: its engine, runs at once,
// time limit and sbatch options, where its choosers start and its list.
struct BatchSettings {
  QString engine = "local";
  std::optional<int> width;  // runs at once; nullopt: the window's default
  double time_limit = 0;     // seconds; 0: none
  QString sbatch_options;
  QString last_dir;   // a path text
  QStringList files;  // native paths
};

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

  BatchSettings batch() const;
  void set_batch(const BatchSettings& batch);

  QString file_name() const { return settings_.fileName(); }

 private:
  void store(const QStringList& files);
  QSettings settings_;
};

}  // namespace cv
