#include "platform/qt/qt_host.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "platform/qt/qt_text.h"

namespace cv {
namespace {

std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

std::string home_dir() {
  return env_or("HOME", QDir::homePath().toStdString());
}

std::string ensure_dir(const std::string& dir) {
  QDir().mkpath(QString::fromStdString(dir));
  return dir;
}

QMessageBox::Icon icon_for(MsgKind kind) {
  switch (kind) {
    case MsgKind::Plain: return QMessageBox::NoIcon;
    case MsgKind::Exclamation: return QMessageBox::Warning;
    case MsgKind::Information: return QMessageBox::Information;
    case MsgKind::Critical: return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

// A message box without a title of its own shows the program's title, as
// every other message box does.
QString caption_or_default(const std::string& title) {
  return title.empty() ? QStringLiteral("US ZTA CALVANE MODEL") : to_qt(title);
}

std::string short_format(const QDateTime& dt) {
  return from_qt(QLocale::system().toString(dt, QLocale::ShortFormat));
}

// The process state letter of /proc/PID/stat is the first field after the
// parenthesised command name.
bool is_zombie(long long pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  char buf[512];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  const char* close = std::strrchr(buf, ')');
  return close && close[1] == ' ' && close[2] == 'Z';
}

}  // namespace

HostDirs choose_host_dirs(const std::optional<std::string>& home, const std::string& exe_dir) {
  if (home) return {*home, *home};
  if (!exe_dir.empty() && ::access(exe_dir.c_str(), W_OK) == 0) return {exe_dir, exe_dir};
  std::string config = env_or("XDG_CONFIG_HOME", home_dir() + "/.config") + "/cv-gui";
  std::string state = env_or("XDG_STATE_HOME", home_dir() + "/.local/state") + "/cv-gui";
  return {ensure_dir(config), ensure_dir(state)};
}

QtHost::QtHost(HostDirs dirs) : dirs_(std::move(dirs)) {}

QtHost::~QtHost() = default;

void QtHost::message(const std::string& text, MsgKind kind, const std::string& title) {
  QMessageBox box(icon_for(kind), caption_or_default(title), to_qt(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

bool QtHost::ask_yes_no(const std::string& text, const std::string& title) {
  QMessageBox box(QMessageBox::NoIcon, caption_or_default(title), to_qt(text),
                  QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
  // No is the safe answer to every question the program asks.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void QtHost::set_busy(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++busy_depth_;
  } else if (busy_depth_ > 0) {
    QApplication::restoreOverrideCursor();
    --busy_depth_;
  }
}

void QtHost::beep() {
  QApplication::beep();
}

// Handles whatever events are pending and then waits a short moment for
// more, so a polling wait keeps the window responsive without spinning.
void QtHost::process_events() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QEventLoop pause;
  QTimer::singleShot(20, &pause, &QEventLoop::quit);
  pause.exec();
}

void QtHost::end_process(int code) {
  log_.close();
  if (lock_) lock_->unlock();
  std::fflush(nullptr);
  ::_exit(code);
}

std::optional<std::string> QtHost::now_text() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    char* end = nullptr;
    long long secs = std::strtoll(epoch, &end, 10);
    if (end && *end == '\0') return short_format(QDateTime::fromSecsSinceEpoch(secs, Qt::UTC));
  }
  QDateTime now = QDateTime::currentDateTime();
  if (!now.isValid()) return std::nullopt;
  return short_format(now);
}

std::string QtHost::format_time(std::time_t t) {
  return short_format(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t)));
}

std::string QtHost::current_dir() {
  return QDir::currentPath().toStdString();
}

bool QtHost::set_current_dir(const std::string& native_dir) {
  return QDir::setCurrent(QString::fromStdString(native_dir));
}

std::string QtHost::lock_path() const {
  QByteArray key = QCryptographicHash::hash(QByteArray::fromStdString(dirs_.program_dir),
                                            QCryptographicHash::Sha1)
                       .toHex()
                       .left(16);
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) runtime = QDir::tempPath();
  return (runtime + "/cv-gui-" + QString::fromLatin1(key) + ".lock").toStdString();
}

// The lock is taken on the first call and held until the process ends; a
// lock left by a copy that died is stale and taken over.
bool QtHost::other_copy_running() {
  if (!other_copy_) {
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(lock_path()));
    lock_->setStaleLockTime(0);
    other_copy_ = !lock_->tryLock(0);
  }
  return *other_copy_;
}

long long QtHost::start_program(const std::string& program, const std::vector<std::string>& args,
                                const std::string& working_dir) {
  QStringList qargs;
  for (const auto& a : args) qargs << QString::fromStdString(a);
  qint64 pid = 0;
  if (!QProcess::startDetached(QString::fromStdString(program), qargs,
                               QString::fromStdString(working_dir), &pid))
    throw HostError(err::file_not_found);
  return pid;
}

bool QtHost::is_running(long long pid) {
  if (pid <= 0) return false;
  int status = 0;
  pid_t r = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  if (r == static_cast<pid_t>(pid)) return false;  // ended and reaped
  if (r == 0) return true;                         // our child, still running
  // Not our child (a detached start hands it to the system): ask the kernel,
  // and count a zombie that its new parent has not reaped yet as ended.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  return !is_zombie(pid);
}

namespace {
// One line of what a short query program prints; empty when it cannot run
// or says nothing within two seconds.
QString query_output(const QString& program, const QStringList& args) {
  const QString path = QStandardPaths::findExecutable(program);
  if (path.isEmpty()) return {};
  QProcess p;
  p.setProgram(path);
  p.setArguments(args);
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start();
  if (!p.waitForFinished(2000)) {
    p.kill();
    p.waitForFinished(500);
    return {};
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}
}  // namespace

bool QtHost::desktop_has_default(const std::string& native_file) {
  const QString file = QString::fromStdString(native_file);
  const QString type = query_output("xdg-mime", {"query", "filetype", file});
  if (type.isEmpty()) return false;
  return !query_output("xdg-mime", {"query", "default", type}).isEmpty();
}

bool QtHost::start_editor(const std::string& native_file) {
  QString file = QString::fromStdString(native_file);
  if (const char* editor = std::getenv("CVGUI_EDITOR"); editor && *editor) {
    QStringList words = QProcess::splitCommand(QString::fromLocal8Bit(editor));
    if (words.isEmpty()) throw HostError(err::file_not_found);
    QString program = words.takeFirst();
    if (!QProcess::startDetached(program, words << file)) throw HostError(err::file_not_found);
    return true;
  }
  // The desktop's opener starts even when no program takes the file, and
  // then fails unseen: it is used only when the desktop names one.
  if (!desktop_has_default(native_file)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace cv
