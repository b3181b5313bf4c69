#include "shell/settings.h"

#include <QDir>

namespace cv {
namespace {
const char* const recent_key = "RecentFiles/files";
}

Settings::Settings(const std::string& dir)
    : settings_(QDir(QString::fromStdString(dir)).filePath("cv-gui-settings.ini"),
                QSettings::IniFormat) {}

QStringList Settings::recent_files() const {
  QStringList files = settings_.value(recent_key).toStringList();
  files.removeAll(QString());
  while (files.size() > recent_limit) files.removeLast();
  return files;
}

// A list that is already stored as it is leaves the file alone: each start
// puts the file it reads first, and most often it is first already, so a
// start writes nothing (a write takes a lock file and a sync to the disk).
void Settings::store(const QStringList& files) {
  if (settings_.value(recent_key).toStringList() == files) return;
  settings_.setValue(recent_key, files);
  settings_.sync();
}

void Settings::add_recent_file(const QString& native_path) {
  const QString path = QDir::cleanPath(native_path);
  QStringList files = recent_files();
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > recent_limit) files.removeLast();
  store(files);
}

void Settings::remove_recent_file(const QString& native_path) {
  QStringList files = recent_files();
  files.removeAll(QDir::cleanPath(native_path));
  store(files);
}

void Settings::clear_recent_files() {
  store({});
}

}  // namespace cv
