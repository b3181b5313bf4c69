// Thin antialiased lines drawn straight into 32-bit pixels: one device
// pixel wide, in one opaque colour, each pixel column (or row, for steep
// segments) shared by the two pixels nearest the line in proportion to
// their distance from it. This is what a cosmetic one-pixel pen gives, at a
// small part of its cost; the map draws thousands of short border lines
// with it.
#pragma once

#include <QImage>
#include <QRgb>
#include <cstddef>

#include "state/us_map.h"

namespace cv {

// The pixels of an image in Format_ARGB32_Premultiplied or Format_RGB32.
class LineRaster {
 public:
  explicit LineRaster(QImage& image);

  // A polyline of n points, in pixels (pixel (i, j) covers [i, i + 1) x
  // [j, j + 1)), shifted by (dx, dy); what falls outside the image is left
  // out.
  void polyline(const MapPoint* points, size_t n, QRgb colour, float dx = 0, float dy = 0);
  void segment(float x0, float y0, float x1, float y1, QRgb colour);

 private:
  void plot(int x, int y, QRgb colour, unsigned coverage);
  void column(int x, int y, QRgb colour, unsigned far);

  uchar* bits_;
  qsizetype stride_;
  int width_, height_;
};

}  // namespace cv
