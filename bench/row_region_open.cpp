// Opening the Region dialog at county level with every county of the
// nation in the current selection: from Scenario > Region's call to the
// dialog on the screen with its lists drawn (goal: one frame, 16 ms), and
// on until its map shows the selection (the map's first frame shows the
// nation without it; the selection follows in the next, goal two frames).
// Run it on a real X server (scripts/bench starts Xvfb); under the
// offscreen platform nothing is put on a screen.
//
// Usage: row_region_open FIXTURE_DIR [OPENINGS]
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "big_option_file.h"
#include "dialogs/map/map_panel.h"
#include "dialogs/map/us_map_view.h"
#include "dialogs/scenario/region.h"
#include "figures.h"
#include "platform/reports_db.h"
#include "quiet_host.h"
#include "state/region_rules.h"
#include "state/scenario.h"
#include "state/services.h"

namespace {

// Handles events until the dialog is on the screen, then those its first
// drawing posted; false after 10 s.
bool until_on_screen(QWidget& w) {
  QElapsedTimer t;
  t.start();
  QTimer guard;  // wakes the wait should no event come
  guard.start(50);
  while (!(w.windowHandle() && w.windowHandle()->isExposed())) {
    if (t.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  QCoreApplication::processEvents();
  return true;
}

// Whether the map has been painted since its region was planned.
class MapPainted : public QObject {
 public:
  explicit MapPainted(cv::UsMapView& view) {
    view.installEventFilter(this);
    connect(&view, &cv::UsMapView::region_drawn, this, [this] { planned = true; });
  }
  void reset() { planned = painted = false; }
  bool planned = false, painted = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && planned) painted = true;
    return false;
  }
};

// Handles events until the map has been painted with its region; false
// after 10 s.
bool until_map_drawn(const MapPainted& map) {
  QElapsedTimer t;
  t.start();
  QTimer guard;
  guard.start(50);
  while (!map.painted) {
    if (t.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FIXTURE_DIR [OPENINGS]\n", argv[0]);
    return 2;
  }
  const int openings = argc > 2 ? std::atoi(argv[2]) : 21;
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  const std::string measure = "opening the Region dialog with every county listed";
  if (QGuiApplication::platformName() == "offscreen") {
    cv::bench::print_skipped_row(measure, "needs an X server (Xvfb)");
    return 0;
  }

  cv::bench::QuietHost host;
  cv::bench::NoShell shell;
  auto db = cv::make_reports_db();
  cv::Scenario s;
  cv::load_state_table(s);
  s.model_dir = std::string(argv[1]) + "/indexed";
  s.region_level = s.dlg_level = 2;
  const auto counties = cv::bench::us_counties();
  for (const auto& c : counties) {
    auto r = std::make_shared<cv::RegionCls>();
    r->code = c.code;
    r->county = c.name;
    r->abbr = c.abbr;
    s.regions.add(r, r->code);
  }
  cv::copy_region_list(s.regions, s.regions_work);
  cv::Services sv{s, host, *db, shell};
  cv::Region dlg(sv);
  MapPainted map(*dlg.map->view);

  std::vector<double> times, map_times;
  for (int i = 0; i < openings + 2; ++i) {
    QElapsedTimer t;
    t.start();
    map.reset();
    dlg.open_dialog();
    if (!until_on_screen(dlg)) {
      cv::bench::print_skipped_row(measure, "the dialog did not come on the screen");
      return 1;
    }
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (!until_map_drawn(map)) {
      cv::bench::print_skipped_row(measure, "the map was not drawn");
      return 1;
    }
    const double map_ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (dlg.Regselect->count() != static_cast<int>(counties.size())) {
      cv::bench::print_skipped_row(measure, "the selection does not list every county");
      return 1;
    }
    dlg.close();
    QCoreApplication::processEvents();
    if (i >= 2) {
      times.push_back(ms);
      map_times.push_back(map_ms);
    }
  }
  cv::bench::print_time_row(measure, "open", times, "-", 16);
  cv::bench::print_time_row("the same, until its map shows the selection", "open", map_times, "-",
                            33);
  return 0;
}
