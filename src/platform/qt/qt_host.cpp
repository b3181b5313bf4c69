#include "platform/qt/qt_host.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "platform/copy_lock.h"
#include "platform/desktop_entry.h"
#include "platform/qt/qt_text.h"

extern char** environ;

namespace cv {
namespace {

// A descriptor that becomes readable when the process ends (Linux 5.3 on);
// -1 where the kernel has none.
int open_pidfd(long long pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
  return -1;
#endif
}

ProgramEnd end_of(int status) {
  if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
  return {false, WIFEXITED(status) ? WEXITSTATUS(status) : 0};
}

// Spawn attributes: a session of its own, and the signal mask and
// dispositions of a fresh process.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attr_);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &all);
    posix_spawnattr_setflags(&attr_,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

// Standard input from /dev/null (a program waiting for input would never
// end), and the working directory.
class SpawnActions {
 public:
  SpawnActions(const std::string& working_dir, const std::string& error_file) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    if (!error_file.empty())
      posix_spawn_file_actions_addopen(&actions_, 2, error_file.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions_, working_dir.c_str());
  }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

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

namespace {
// A message with long lines (paths, lines of a model's files) gets a box wide
// enough to show each on one line, as far as the screen allows.
void widen_for_long_lines(QMessageBox& box, const QString& text) {
  auto* label = box.findChild<QLabel*>("qt_msgbox_label");
  QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  if (!label || !screen) return;
  int widest = 0;
  for (const QString& line : text.split('\n'))
    widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
  const int room = screen->availableGeometry().width() * 8 / 10;
  label->setMinimumWidth(std::min(widest + 8, room));
}
}  // namespace

void QtHost::message(const std::string& text, MsgKind kind, const std::string& title) {
  const QString shown = to_qt(text);
  QMessageBox box(icon_for(kind), caption_or_default(title), shown, QMessageBox::Ok,
                  QApplication::activeWindow());
  widen_for_long_lines(box, shown);
  box.exec();
}

bool QtHost::ask_yes_no(const std::string& text, const std::string& title) {
  QMessageBox box(QMessageBox::NoIcon, caption_or_default(title), to_qt(text),
                  QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
  // No is the safe answer to every question the program asks.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

int QtHost::ask_choice(const std::string& text, const std::string& title,
                       const std::array<std::string, 3>& answers) {
  const QString shown = to_qt(text);
  QMessageBox box(QMessageBox::Warning, caption_or_default(title), shown, QMessageBox::NoButton,
                  QApplication::activeWindow());
  static constexpr QMessageBox::ButtonRole roles[] = {
      QMessageBox::AcceptRole, QMessageBox::DestructiveRole, QMessageBox::RejectRole};
  std::array<QPushButton*, 3> buttons{};
  for (size_t i = 0; i < buttons.size(); ++i)
    buttons[i] = box.addButton(to_qt(answers[i]), roles[i]);
  box.setDefaultButton(buttons[0]);
  box.setEscapeButton(buttons[2]);
  widen_for_long_lines(box, shown);
  box.exec();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  return 2;
}

void QtHost::set_busy(bool busy) {
  if (busy) {
    // The arrow with the busy mark: the window still answers meanwhile.
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    ++busy_depth_;
  } else if (busy_depth_ > 0) {
    QApplication::restoreOverrideCursor();
    --busy_depth_;
  }
}

void QtHost::beep() {
  QApplication::beep();
}

// Handles the pending events, or waits for the next one: a started
// program's end is one (its watch), so the model-run wait wakes as soon as
// the model has ended, and at once for every window event in between. A
// caller that waits for something else still gets control back within a
// tenth of a second.
void QtHost::process_events() {
  if (!wake_) {
    wake_ = std::make_unique<QTimer>();
    wake_->setSingleShot(true);
  }
  wake_->start(100);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtHost::end_process(int code) {
  log_.close();
  lock_.release();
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
// lock left by a copy that ended without removing it is taken over, and so
// is a damaged one. When no lock can be taken here, the program goes on
// without one.
bool QtHost::other_copy_running() {
  if (!other_copy_) other_copy_ = lock_.take(lock_path()) == CopyLock::Outcome::other_copy;
  return *other_copy_;
}

// What tells the event loop that a started program has ended: its pidfd
// through a socket notifier, or where the kernel has no pidfd a timer that
// looks every 50 ms (an event each time, so the wait never blocks for good).
struct QtHost::ChildWatch {
  int pidfd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  std::unique_ptr<QTimer> timer;
  ~ChildWatch() {
    notifier.reset();
    if (pidfd >= 0) ::close(pidfd);
  }
};

long long QtHost::start_program(const std::string& program, const std::vector<std::string>& args,
                                const std::string& working_dir) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const SpawnActions actions(working_dir, error_file_);
  error_file_.clear();
  const SpawnAttributes attributes;
  pid_t pid = 0;
  // A name without a directory is looked for on PATH, as a shell would.
  const auto spawn = program.find('/') == std::string::npos ? ::posix_spawnp : ::posix_spawn;
  if (program.empty() ||
      spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), environ) != 0)
    throw HostError(err::file_not_found);
  watch(pid);
  return pid;
}

void QtHost::watch(long long pid) {
  auto w = std::make_unique<ChildWatch>();
  w->pidfd = open_pidfd(pid);
  if (w->pidfd >= 0) {
    w->notifier = std::make_unique<QSocketNotifier>(w->pidfd, QSocketNotifier::Read);
    QObject::connect(w->notifier.get(), &QSocketNotifier::activated, [this, pid] { reap(pid); });
  } else {
    w->timer = std::make_unique<QTimer>();
    QObject::connect(w->timer.get(), &QTimer::timeout, [this, pid] { reap(pid); });
    w->timer->start(50);
  }
  watches_[pid] = std::move(w);
}

// Collects the ended child and its status; nothing while it still runs.
void QtHost::reap(long long pid) {
  const auto it = watches_.find(pid);
  if (it == watches_.end()) return;
  int status = 0;
  const pid_t r = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  if (r == 0) return;
  if (r == static_cast<pid_t>(pid)) ends_[pid] = end_of(status);
  // The watch goes once control is back in the event loop: this may run
  // from its own notifier's signal.
  if (it->second->notifier) it->second->notifier->setEnabled(false);
  if (it->second->timer) it->second->timer->stop();
  QTimer::singleShot(0, [w = std::shared_ptr<ChildWatch>(std::move(it->second))] {});
  watches_.erase(it);
}

bool QtHost::is_running(long long pid) {
  if (pid <= 0 || ends_.count(pid)) return false;
  if (watches_.count(pid)) {
    reap(pid);
    return watches_.count(pid) != 0;
  }
  int status = 0;
  pid_t r = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  if (r == static_cast<pid_t>(pid)) return false;  // ended and reaped
  if (r == 0) return true;                         // our child, still running
  // Not our child: ask the kernel, and count a zombie that its parent has
  // not reaped yet as ended.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  return !is_zombie(pid);
}

// SIGTERM to the whole process group (the program runs in a session of its
// own, whose id is its process id), SIGKILL to what is left of it after
// three seconds.
void QtHost::stop_program(long long pid) {
  if (pid <= 0) return;
  const pid_t group = static_cast<pid_t>(pid);
  if (::kill(-group, SIGTERM) != 0) return;
  QTimer::singleShot(3000, [group] {
    if (::kill(-group, 0) == 0) ::kill(-group, SIGKILL);
  });
}

std::optional<ProgramEnd> QtHost::program_end(long long pid) {
  const auto it = ends_.find(pid);
  if (it == ends_.end()) return std::nullopt;
  return it->second;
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
  // A default that needs a terminal (or whose entry is gone) would open the
  // file in nothing the user sees.
  const QString id = query_output("xdg-mime", {"query", "default", type});
  return !id.isEmpty() && usable_desktop_default(id.toStdString());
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
