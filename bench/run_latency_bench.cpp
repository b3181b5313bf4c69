// How quickly the main window answers while the core model runs. A helper
// thread posts an event to the window's thread every 10 ms, as the window
// system does with input; the latency of one is the time from its posting to
// its handling. Measured during Model > Run of a stand-in model that runs for
// two seconds (the window waiting for it, with its status line and Stop
// button), and as the floor, in the plain event loop of an idle window for
// as long. Reported as min / median / max in milliseconds; the goal during
// a run is a maximum under 50 ms.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_host.h"
#include "platform/reports_db.h"
#include "shell/cv_gui.h"
#include "state/scenario.h"
#include "support/sample_option_lines.h"
#include "support/scratch_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

QApplication& app() {
  static int argc = 1;
  static char name[] = "run_latency_bench";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication a(argc, argv);
  return a;
}

// The desktop host with its real program starts and waits; message boxes
// and questions are only counted.
class BenchHost : public cv::QtHost {
 public:
  using QtHost::QtHost;
  void message(const std::string& text, cv::MsgKind, const std::string&) override {
    ++messages;
    last_message = text;
  }
  std::string last_message;
  bool ask_yes_no(const std::string&, const std::string&) override { return false; }
  bool other_copy_running() override { return false; }
  [[noreturn]] void end_process(int code) override { throw cv::ProcessEnded{code}; }
  int messages = 0;
};

struct Stamped : QEvent {
  static QEvent::Type kind() {
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
  }
  explicit Stamped(Clock::time_point t) : QEvent(kind()), posted(t) {}
  Clock::time_point posted;
};

class Receiver : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != Stamped::kind()) return QObject::event(e);
    const auto ms =
        std::chrono::duration<double, std::milli>(Clock::now() - static_cast<Stamped*>(e)->posted);
    std::lock_guard lock(mutex);
    latencies.push_back(ms.count());
    return true;
  }
  std::mutex mutex;
  std::vector<double> latencies;
};

// Posts a stamped event every 10 ms until stopped.
class Poster {
 public:
  explicit Poster(Receiver& r)
      : thread_([this, &r] {
          while (!stop_) {
            QCoreApplication::postEvent(&r, new Stamped(Clock::now()));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }) {}
  ~Poster() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void report(benchmark::State& state, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) {
    state.SkipWithError("no event was handled");
    return;
  }
  state.counters["min_ms"] = v.front();
  state.counters["median_ms"] = v[v.size() / 2];
  state.counters["max_ms"] = v.back();
  state.counters["events"] = double(v.size());
}

// A model installation whose core model takes two seconds.
struct Installation {
  Installation() {
    using cv::test::write_file;
    model = root.make_dir("model");
    root.make_dir("model/outputs");
    data = root.make_dir("data");
    // The reports database the reader looks codes up in: the demo's.
    root.make_dir("model/reports");
    std::filesystem::copy_file(CVGUI_BINARY_DIR "/demo/reports/reports.mdb",
                               model + "/reports/reports.mdb");
    write_file(model + "/model.sh",
               "#!/bin/sh\nsleep 2\nprintf 'run ended\\r\\n' > outputs/run.msg\n");
    std::system(("chmod +x '" + model + "/model.sh'").c_str());
    std::vector<std::string> lines = cv::test::sample_file_start("LATENCY", "second title");
    for (const char* l : {"/ALLOC FILES/", "/END/", "/POP FILES/", "/END/", "/EMFAC FILES/",
                          "/END/", "/RUNFILES/", "MESSAGE            : outputs\\run.msg",
                          "OUTPUT DATA        : outputs\\run.out", "/END/"})
      lines.emplace_back(l);
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    write_file(model + "/base.opt", text);
    write_file(root.path() + "/cv-gui.ini", model +
                                                "\t:model directory\r\nmodel.sh\t:model "
                                                "executable\r\nbase.opt\t:input option file\r\n" +
                                                data +
                                                "\t:Data dir\r\n/bin/sh\t:ACCESS executable\r\n");
  }
  cv::test::ScratchDir root{"cvgui-latency"};
  std::string model, data;
};

void EventLatencyDuringRun(benchmark::State& state) {
  app();
  for (auto _ : state) {
    Installation inst;
    BenchHost host({inst.root.path(), inst.root.path()});
    cv::Scenario scenario;
    auto db = cv::make_reports_db();
    cv::QtFileChooser chooser;
    cv::CVGui window(scenario, host, *db, chooser);
    try {
      window.startup();
    } catch (const cv::ProcessEnded&) {
      state.SkipWithError(("start-up ended the program: " + host.last_message).c_str());
      return;
    }
    window.show();
    Receiver receiver;
    const auto started = Clock::now();
    {
      Poster poster(receiver);
      window.MnuRun->trigger();  // returns once the model has ended
    }
    QCoreApplication::sendPostedEvents(&receiver);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    std::lock_guard lock(receiver.mutex);
    report(state, receiver.latencies);
    if (host.messages) state.SkipWithError("the run reported a failure");
  }
}
BENCHMARK(EventLatencyDuringRun)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: an idle window's own event loop for the same two seconds.
void EventLatencyIdle(benchmark::State& state) {
  app();
  for (auto _ : state) {
    Receiver receiver;
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    const auto started = Clock::now();
    {
      Poster poster(receiver);
      loop.exec();
    }
    QCoreApplication::sendPostedEvents(&receiver);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    std::lock_guard lock(receiver.mutex);
    report(state, receiver.latencies);
  }
}
BENCHMARK(EventLatencyIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
