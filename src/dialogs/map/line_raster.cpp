#include "dialogs/map/line_raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cv {
namespace {

// dst moved towards src by a / 255, channel by channel (two channels at a
// time in the even and odd bytes).
inline QRgb mix(QRgb dst, QRgb src, unsigned a) {
  const unsigned b = 255 - a;
  unsigned rb = (src & 0xff00ffu) * a + (dst & 0xff00ffu) * b;
  rb = ((rb + ((rb >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
  unsigned ag = ((src >> 8) & 0xff00ffu) * a + ((dst >> 8) & 0xff00ffu) * b;
  ag = (ag + ((ag >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
  return rb | ag;
}

// Whole numbers below and above (without the library's calls, which the
// compiler does not inline for every processor).
inline int floor_of(float v) {
  const int i = int(v);
  return float(i) > v ? i - 1 : i;
}

inline int ceil_of(float v) {
  const int i = int(v);
  return float(i) < v ? i + 1 : i;
}

}  // namespace

LineRaster::LineRaster(QImage& image)
    : bits_(image.bits()),
      stride_(image.bytesPerLine()),
      width_(image.width()),
      height_(image.height()) {}

inline void LineRaster::plot(int x, int y, QRgb colour, unsigned coverage) {
  if (coverage == 0 || unsigned(x) >= unsigned(width_) || unsigned(y) >= unsigned(height_)) return;
  QRgb& px = reinterpret_cast<QRgb*>(bits_ + y * stride_)[x];
  px = coverage >= 255 ? colour : mix(px, colour, coverage);
}

// The two pixels of column x in rows y and y + 1, the lower one taking
// far / 255 of the line.
inline void LineRaster::column(int x, int y, QRgb colour, unsigned far) {
  if (unsigned(y) < unsigned(height_)) {
    QRgb& px = reinterpret_cast<QRgb*>(bits_ + y * stride_)[x];
    px = far == 0 ? colour : mix(px, colour, 255 - far);
  }
  if (far != 0 && unsigned(y + 1) < unsigned(height_)) {
    QRgb& px = reinterpret_cast<QRgb*>(bits_ + (y + 1) * stride_)[x];
    px = mix(px, colour, far);
  }
}

// Walks the pixel columns whose centres lie in [x0, x1) (the rows, for a
// steep segment), so the segments of a polyline share no column where it
// keeps its direction.
void LineRaster::segment(float x0, float y0, float x1, float y1, QRgb colour) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  // In double: the differences of floats far apart do not overflow.
  double ax = x0, ay = y0, bx = x1, by = y1;
  const bool steep = std::abs(by - ay) > std::abs(bx - ax);
  if (steep) {
    std::swap(ax, ay);
    std::swap(bx, by);
  }
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  if (!(bx > ax)) return;                  // no length
  const double g = (by - ay) / (bx - ax);  // within [-1, 1]
  const int limit = steep ? height_ : width_;
  const double across_limit = double(steep ? width_ : height_) + 1;
  // The columns (rows) in the picture, found within its bounds so that a
  // far end converts to a whole number safely.
  const int first = ceil_of(float(std::clamp(ax - 0.5, 0.0, double(limit))));
  const int last = ceil_of(float(std::clamp(bx - 0.5, 0.0, double(limit))));
  for (int i = first; i < last; ++i) {
    const float across =
        float(std::clamp(ay + (double(i) + 0.5 - ax) * g - 0.5, -2.0, across_limit));
    const int j = floor_of(across);
    const unsigned far = unsigned((across - float(j)) * 255.0f + 0.5f);
    if (steep) {
      plot(j, i, colour, 255 - far);
      plot(j + 1, i, colour, far);
    } else if (unsigned(i) < unsigned(width_)) {
      column(i, j, colour, far);
    }
  }
}

void LineRaster::polyline(const MapPoint* points, size_t n, QRgb colour, float dx, float dy) {
  for (size_t i = 1; i < n; ++i)
    segment(points[i - 1].x + dx, points[i - 1].y + dy, points[i].x + dx, points[i].y + dy, colour);
}

}  // namespace cv
