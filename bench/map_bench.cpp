// The region map: a full redraw of the map with its 3,142 counties (every
// layer drawn from nothing, as after a resize or for Save as PNG), a change
// of region and a hover on the screen (the border lines kept), the hit test
// under the pointer, and the load of the map data (what the loading thread
// does once per run).
//
// Each is paired, iteration by iteration, with a floor that does the least
// the same job needs: for the redraw, filling the picture and stroking the
// county borders alone; for the hit test, a scan of the counties' boxes;
// for the load, reading the file's bytes. Counters give the job's
// min/median/max in milliseconds and the median of the per-iteration ratio
// to its floor.
//
// Goals: a full redraw under 8 ms, a hit test under 0.2 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dialogs/map/map_source.h"
#include "dialogs/map/us_map_view.h"
#include "quiet_host.h"
#include "state/us_map_topology.h"

namespace {

using Clock = std::chrono::steady_clock;

QApplication& app() {
  static int argc = 1;
  static char name[] = "map_bench";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The job's min/median/max and the median ratio to its floor.
void report(benchmark::State& st, const std::vector<double>& job,
            const std::vector<double>& floor) {
  std::vector<double> ratio;
  for (size_t i = 0; i < job.size() && i < floor.size(); ++i)
    if (floor[i] > 0) ratio.push_back(job[i] / floor[i]);
  st.counters["min_ms"] = *std::min_element(job.begin(), job.end());
  st.counters["median_ms"] = median(job);
  st.counters["max_ms"] = *std::max_element(job.begin(), job.end());
  st.counters["floor_median_ms"] = median(floor);
  st.counters["ratio_median"] = median(ratio);
}

// A view loaded with the map data, showing a region.
struct LoadedView {
  cv::bench::QuietHost host;
  std::unique_ptr<cv::UsMapView> view;
  const cv::MapDrawing* drawing = nullptr;
  QPainterPath county_lines;  // in the plane, for the floor

  bool start(QSize size) {
    app();
    view = std::make_unique<cv::UsMapView>(host);
    view->resize(size);
    if (!view->ensure_loaded()) return false;
    drawing = cv::MapSource::instance().get();
    for (const cv::MapLine& line : drawing->map.county_lines()) {
      county_lines.moveTo(line[0].x, line[0].y);
      for (size_t i = 1; i < line.size(); ++i) county_lines.lineTo(line[i].x, line[i].y);
    }
    return true;
  }
};

// The floor of a redraw: the picture filled and the county borders stroked,
// antialiased, in one path of the plane under the view's fit.
QImage draw_floor(const LoadedView& v, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const cv::MapBox& b = v.drawing->map.bounds();
  const QPointF a = v.view->widget_point(b.left, b.top),
                z = v.view->widget_point(b.right, b.bottom);
  p.setTransform(QTransform::fromTranslate(a.x(), a.y())
                     .scale((z.x() - a.x()) / b.width(), (z.y() - a.y()) / b.height())
                     .translate(-b.left, -b.top));
  QPen pen(Qt::gray, 1);
  pen.setCosmetic(true);
  p.strokePath(v.county_lines, pen);
  return image;
}

struct RedrawCase {
  int level;
  bool all_counties;  // list every county (level 2)
};

const RedrawCase redraw_cases[] = {{3, false}, {0, false}, {1, false}, {2, true}, {2, false}};

// Range: the case, and the picture's width (its height follows the map).
void BM_MapFullRedraw(benchmark::State& st) {
  const RedrawCase& c = redraw_cases[st.range(0)];
  const QSize size(int(st.range(1)), int(st.range(1) * 610 / 975));
  LoadedView v;
  if (!v.start(size)) {
    st.SkipWithError(cv::MapSource::instance().error().c_str());
    return;
  }
  cv::RegionList list;
  if (c.all_counties) {
    for (const cv::MapOutline& o : v.drawing->map.counties())
      list.add(std::make_shared<cv::RegionCls>(cv::RegionCls{o.code, o.name, "", "", false}),
               o.code);
  } else if (c.level == 1 || c.level == 2) {
    // A few states, or one metro area's counties.
    for (const char* code :
         c.level == 1 ? std::vector<const char*>{"06000", "32000", "48000"}
                      : std::vector<const char*>{"06037", "06059", "06065", "06071", "06111"})
      list.add(std::make_shared<cv::RegionCls>(
                   cv::RegionCls{code, "County", "State", "ST", c.level == 1}),
               code);
  }
  v.view->show_region(c.level, list);
  std::vector<double> job, floor;
  for (auto _ : st) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(draw_floor(v, size).constBits());
    floor.push_back(ms_since(t0));
    t0 = Clock::now();
    const QImage drawn = v.view->image(size);
    const double ms = ms_since(t0);
    benchmark::DoNotOptimize(drawn.constBits());
    job.push_back(ms);
    st.SetIterationTime(ms / 1000);
  }
  report(st, job, floor);
  st.counters["filled_counties"] = double(v.view->paint_plan().counties.size());
}
BENCHMARK(BM_MapFullRedraw)
    ->ArgNames({"case", "width"})
    ->Args({0, 975})  // US Total
    ->Args({1, 975})  // 50 States
    ->Args({2, 975})  // three states
    ->Args({3, 975})  // every county listed
    ->Args({4, 975})  // five counties
    ->Args({3, 1950})
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

// A change of region on the screen: the map drawn again with the border
// lines kept from the last drawing (their picture depends only on the size
// and the colours), alternating between two regions of the case's level.
void BM_MapRegionChange(benchmark::State& st) {
  const QSize size(975, 610);
  LoadedView v;
  if (!v.start(size)) {
    st.SkipWithError(cv::MapSource::instance().error().c_str());
    return;
  }
  cv::RegionList all, some;
  for (const cv::MapOutline& o : v.drawing->map.counties()) {
    auto entry = std::make_shared<cv::RegionCls>(cv::RegionCls{o.code, o.name, "", "", false});
    all.add(entry, o.code);
    if (o.code.compare(0, 2, "48") == 0) some.add(entry, o.code);  // Texas
  }
  v.view->grab();  // the border lines drawn once
  std::vector<double> job, floor;
  bool flip = false;
  for (auto _ : st) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(draw_floor(v, size).constBits());
    floor.push_back(ms_since(t0));
    t0 = Clock::now();
    v.view->show_region(2, (flip = !flip) ? all : some);
    const QPixmap shown = v.view->grab();
    const double ms = ms_since(t0);
    benchmark::DoNotOptimize(shown.cacheKey());
    job.push_back(ms);
    st.SetIterationTime(ms / 1000);
  }
  report(st, job, floor);
}
BENCHMARK(BM_MapRegionChange)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

// A repaint as the pointer moves from county to county: the drawing kept,
// the hovered outline drawn over it.
void BM_MapHoverRepaint(benchmark::State& st) {
  const QSize size(975, 610);
  LoadedView v;
  if (!v.start(size)) {
    st.SkipWithError(cv::MapSource::instance().error().c_str());
    return;
  }
  v.view->show_region(1, {});
  v.view->grab();
  std::mt19937 random(11);
  std::uniform_real_distribution<double> x(100, 875), y(100, 510);
  std::vector<double> job, floor;
  for (auto _ : st) {
    const QPoint at(int(x(random)), int(y(random)));
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(draw_floor(v, size).constBits());
    floor.push_back(ms_since(t0));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), v.view->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    t0 = Clock::now();
    QApplication::sendEvent(v.view.get(), &move);
    const QPixmap shown = v.view->grab();
    const double ms = ms_since(t0);
    benchmark::DoNotOptimize(shown.cacheKey());
    job.push_back(ms);
    st.SetIterationTime(ms / 1000);
  }
  report(st, job, floor);
}
BENCHMARK(BM_MapHoverRepaint)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// The hit test of a pointer position: the county (and state) under it, at
// 2,000 points spread over the map's box.
void BM_MapHitTest(benchmark::State& st) {
  LoadedView v;
  if (!v.start(QSize(975, 610))) {
    st.SkipWithError(cv::MapSource::instance().error().c_str());
    return;
  }
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, 975), y(0, 610);
  std::vector<QPointF> points;
  for (int i = 0; i < 2000; ++i) points.emplace_back(x(random), y(random));
  const QTransform to_map = [&] {
    const QPointF a = v.view->widget_point(0, 0), b = v.view->widget_point(1, 1);
    return QTransform(b.x() - a.x(), 0, 0, b.y() - a.y(), a.x(), a.y()).inverted();
  }();
  const auto& counties = v.drawing->map.counties();
  std::vector<double> job, floor;
  size_t i = 0;
  long found = 0;
  for (auto _ : st) {
    const QPointF at = points[i++ % points.size()];
    auto t0 = Clock::now();
    const QPointF m = to_map.map(at);
    int boxes = 0;
    for (const cv::MapOutline& o : counties) boxes += o.box.contains({float(m.x()), float(m.y())});
    benchmark::DoNotOptimize(boxes);
    floor.push_back(ms_since(t0));
    t0 = Clock::now();
    const cv::UsMapView::Hit hit = v.view->hit_at(at);
    const double ms = ms_since(t0);
    found += !hit.county.empty();
    job.push_back(ms);
    st.SetIterationTime(ms / 1000);
  }
  report(st, job, floor);
  st.counters["on_a_county"] = double(found) / double(job.size());
}
BENCHMARK(BM_MapHitTest)->UseManualTime()->Iterations(4000)->Unit(benchmark::kMicrosecond);

// The load of the compact form (what the loading thread does).
void BM_MapLoad(benchmark::State& st) {
  app();
  const std::string path = CVGUI_BINARY_DIR "/share/cv-gui/" + std::string(cv::map_pack_name);
  std::vector<double> job, floor;
  for (auto _ : st) {
    auto t0 = Clock::now();
    {
      std::ifstream in(path, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      benchmark::DoNotOptimize(bytes.data());
    }
    floor.push_back(ms_since(t0));
    t0 = Clock::now();
    try {
      auto drawing = cv::make_drawing(cv::load_us_map(path));
      benchmark::DoNotOptimize(drawing.get());
    } catch (const cv::MapDataError& e) {
      st.SkipWithError(e.what());
      return;
    }
    const double ms = ms_since(t0);
    job.push_back(ms);
    st.SetIterationTime(ms / 1000);
  }
  report(st, job, floor);
}
BENCHMARK(BM_MapLoad)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
