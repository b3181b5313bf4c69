// How long an event waits to be handled while the core model runs: another
// thread posts an event every millisecond or so, stamped with the time it
// was posted, and the window's thread notes how late each one is handled.
// Phases alternate: idle (the window's event loop with nothing to do), then
// a model run (Model > Run's wait, on the desktop host, with a model that
// runs for a while), and so on. The row gives the 99th percentile of each
// run phase against the idle phases' (goal: 1 ms).
//
// Usage: row_model_wait SCRATCH_DIR [PAIRS]
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "platform/qt/qt_host.h"
#include "platform/reports_db.h"
#include "quiet_host.h"
#include "shell/model_run.h"
#include "state/scenario.h"
#include "state/services.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto phase_length = std::chrono::milliseconds(1500);

class StampedEvent : public QEvent {
 public:
  static QEvent::Type type() {
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
  }
  explicit StampedEvent(Clock::time_point posted) : QEvent(type()), posted(posted) {}
  Clock::time_point posted;
};

// Notes how late each stamped event is handled, into the current phase.
class Receiver : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != StampedEvent::type()) return QObject::event(e);
    const auto late = Clock::now() - static_cast<StampedEvent*>(e)->posted;
    if (delays) delays->push_back(std::chrono::duration<double, std::milli>(late).count());
    return true;
  }
  std::vector<double>* delays = nullptr;
};

// The desktop host without message boxes (a failure is a failed row).
class BenchHost : public cv::QtHost {
 public:
  using QtHost::QtHost;
  void message(const std::string& text, cv::MsgKind, const std::string&) override {
    messages.push_back(text);
  }
  bool other_copy_running() override { return false; }
  std::vector<std::string> messages;
};

void idle_phase() {
  QEventLoop loop;
  QTimer::singleShot(phase_length, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SCRATCH_DIR [PAIRS]\n", argv[0]);
    return 2;
  }
  const std::string dir = std::filesystem::absolute(argv[1]).string() + "/model-wait";
  const int pairs = argc > 2 ? std::atoi(argv[2]) : 4;
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir + "/model") << "#!/bin/sh\nexec sleep "
                                  << std::chrono::duration<double>(phase_length).count() << "\n";
    std::ofstream(dir + "/run.opt") << "/OPTIONS/\r\n/END/\r\n";
  }
  std::filesystem::permissions(dir + "/model", std::filesystem::perms::owner_all);

  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  BenchHost host({dir, dir});
  cv::bench::NoShell shell;
  auto db = cv::make_reports_db();
  cv::Scenario s;
  s.model_dir = s.opt_dir = dir;
  s.model_exe = "model";
  s.opt_file = "run.opt";
  s.host_version = cv::direct_start_version;
  cv::Services sv{s, host, *db, shell};

  Receiver receiver;
  std::atomic<bool> stop{false};
  std::thread poster([&] {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> gap_us(500, 1500);
    while (!stop) {
      QCoreApplication::postEvent(&receiver, new StampedEvent(Clock::now()));
      std::this_thread::sleep_for(std::chrono::microseconds(gap_us(rng)));
    }
  });

  std::vector<double> idle_p99, run_p99;
  size_t events = 0;
  for (int i = 0; i < pairs; ++i) {
    std::vector<double> idle, run;
    receiver.delays = &idle;
    idle_phase();
    receiver.delays = &run;
    cv::run_model(sv, [] {});
    receiver.delays = nullptr;
    idle_p99.push_back(cv::bench::percentile(idle, 99));
    run_p99.push_back(cv::bench::percentile(run, 99));
    events += idle.size() + run.size();
  }
  stop = true;
  poster.join();
  QCoreApplication::removePostedEvents(&receiver);

  const std::string measure = "event delay while the model runs (p99; idle p99 as floor)";
  if (!host.messages.empty() || events < 100) {
    cv::bench::print_skipped_row(
        measure, host.messages.empty() ? "no events handled" : host.messages.front());
    return 1;
  }
  cv::bench::print_time_row(measure, "p99", run_p99,
                            cv::bench::ms_text(cv::bench::spread(idle_p99).median), 1.0);
  return 0;
}
