// Figures of the benchmarks that scripts/bench gathers into one table: each
// measure against its floor (or against a goal of its own), as minimum,
// median and maximum over repeated paired runs. Each row program prints one
// line per row, beginning with "ROW", tab-separated:
//
//   ROW  measure  now  floor  figure min/median/max  goal  met
//
// "now" and "floor" are medians in milliseconds; the figure is the ratio of
// each pair (or, for a row without a floor, the measure itself); a row is
// met when the figure's median is at or under the goal.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace cv::bench {

struct Spread {
  double min = 0, median = 0, max = 0;
};

inline Spread spread(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {v.front(), median, v.back()};
}

// The p-th percentile (0..100) of the values, nearest rank.
inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t rank = static_cast<size_t>(p / 100.0 * static_cast<double>(v.size()) + 0.5);
  rank = std::clamp<size_t>(rank, 1, v.size());
  return v[rank - 1];
}

inline std::string fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

inline std::string ms_text(double ms) {
  return fixed(ms, ms < 1 ? 3 : ms < 10 ? 2 : 1) + " ms";
}

// A row whose figure is the ratio of the measure to its floor, pair by pair;
// note, when given, follows the figure (the processor time's ratio).
inline void print_ratio_row(const std::string& measure, const std::vector<double>& now_ms,
                            const std::vector<double>& floor_ms, double goal,
                            const std::string& note = "") {
  std::vector<double> ratios;
  for (size_t i = 0; i < now_ms.size() && i < floor_ms.size(); ++i)
    if (floor_ms[i] > 0) ratios.push_back(now_ms[i] / floor_ms[i]);
  const Spread r = spread(ratios);
  std::printf("ROW\t%s\t%s\t%s\t%s/%s/%s x%s\t<= %sx\t%s\n", measure.c_str(),
              ms_text(spread(now_ms).median).c_str(), ms_text(spread(floor_ms).median).c_str(),
              fixed(r.min, 2).c_str(), fixed(r.median, 2).c_str(), fixed(r.max, 2).c_str(),
              note.empty() ? "" : (" (" + note + ")").c_str(), fixed(goal, 2).c_str(),
              r.median <= goal ? "yes" : "NO");
  std::fflush(stdout);
}

// A row whose figure is a time of its own (figure_ms, one per repeat),
// shown next to a floor when it has one.
inline void print_time_row(const std::string& measure, const std::string& figure_name,
                           const std::vector<double>& figure_ms, const std::string& floor_text,
                           double goal_ms) {
  const Spread f = spread(figure_ms);
  std::printf("ROW\t%s\t%s\t%s\t%s %s/%s/%s ms\t%s <= %s ms\t%s\n", measure.c_str(),
              ms_text(f.median).c_str(), floor_text.c_str(), figure_name.c_str(),
              fixed(f.min, 2).c_str(), fixed(f.median, 2).c_str(), fixed(f.max, 2).c_str(),
              figure_name.c_str(), fixed(goal_ms, goal_ms < 10 ? 1 : 0).c_str(),
              f.median <= goal_ms ? "yes" : "NO");
  std::fflush(stdout);
}

// A row that could not be measured here, and why.
inline void print_skipped_row(const std::string& measure, const std::string& why) {
  std::printf("ROW\t%s\t-\t-\tskipped: %s\t-\t-\n", measure.c_str(), why.c_str());
  std::fflush(stdout);
}

// Milliseconds that f takes.
template <typename F>
double time_ms(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Runs a and b in turn, a b a b ..., after warmup rounds that are not
// counted; the milliseconds of each counted run.
template <typename A, typename B>
std::pair<std::vector<double>, std::vector<double>> alternate(int rounds, int warmup, A&& a,
                                                              B&& b) {
  std::vector<double> ta, tb;
  for (int i = 0; i < warmup + rounds; ++i) {
    const double x = time_ms(a);
    const double y = time_ms(b);
    if (i < warmup) continue;
    ta.push_back(x);
    tb.push_back(y);
  }
  return {ta, tb};
}

}  // namespace cv::bench
