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

BatchSettings Settings::batch() const {
  BatchSettings b;
  const QString group = "Batch/";
  b.engine = settings_.value(group + "engine", b.engine).toString();
  const QVariant width = settings_.value(group + "width");
  bool is_number = false;
  const int n = width.toInt(&is_number);
  if (is_number) b.width = n;
  b.time_limit = settings_.value(group + "time_limit", 0.0).toDouble();
  b.sbatch_options = settings_.value(group + "sbatch_options").toString();
  b.last_dir = settings_.value(group + "last_dir").toString();
  b.files = settings_.value(group + "files").toStringList();
  b.files.removeAll(QString());
  return b;
}

void Settings::set_batch(const BatchSettings& b) {
  settings_.beginGroup("Batch");
  settings_.setValue("engine", b.engine);
  if (b.width)
    settings_.setValue("width", *b.width);
  else
    settings_.remove("width");
  settings_.setValue("time_limit", b.time_limit);
  settings_.setValue("sbatch_options", b.sbatch_options);
  settings_.setValue("last_dir", b.last_dir);
  settings_.setValue("files", b.files);
  settings_.endGroup();
  settings_.sync();
}

}  // namespace cv
