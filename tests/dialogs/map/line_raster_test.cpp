// Thin antialiased lines drawn into pixels: where they fall, how a line
// between two pixel rows is shared, that a polyline colours each column
// once, that lines off the picture or not made of numbers draw nothing
// outside it, and that border lines at every scale come out as QPainter's
// one-pixel antialiased pen draws them.
#include "dialogs/map/line_raster.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace cv::test {
namespace {

constexpr QRgb white = 0xffffffff, black = 0xff000000;

QImage blank(int w = 20, int h = 12) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(white);
  return img;
}

// How much of a black line a pixel took: 0 (none) to 255 (all).
int ink(const QImage& img, int x, int y) {
  return 255 - qRed(img.pixel(x, y));
}

TEST(LineRaster, ALineThroughPixelCentresColoursOneRowFromItsStart) {
  QImage img = blank();
  LineRaster(img).segment(2.5f, 5.5f, 8.5f, 5.5f, black);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      EXPECT_EQ(ink(img, x, y), y == 5 && x >= 2 && x < 8 ? 255 : 0) << x << "," << y;
}

TEST(LineRaster, ALineBetweenTwoRowsIsSharedByThemAndSteepLinesByColumns) {
  QImage img = blank();
  LineRaster raster(img);
  raster.segment(1, 3.0f, 9, 3.0f, black);       // on the border of rows 2 and 3
  raster.segment(14.75f, 1, 14.75f, 11, black);  // a quarter into column 15
  for (int x = 1; x < 9; ++x) {
    EXPECT_NEAR(ink(img, x, 2), 128, 1) << x;
    EXPECT_NEAR(ink(img, x, 3), 128, 1) << x;
  }
  for (int y = 1; y < 11; ++y) {
    EXPECT_NEAR(ink(img, 14, y), 191, 1) << y;
    EXPECT_NEAR(ink(img, 15, y), 64, 1) << y;
  }
}

TEST(LineRaster, APolylineColoursEachColumnOnceAsOneSegmentWould) {
  QImage joined = blank(), whole = blank();
  const std::vector<MapPoint> points{{1.2f, 2.3f}, {5.7f, 4.1f}, {9.1f, 5.46f}, {18.4f, 9.18f}};
  LineRaster(joined).polyline(points.data(), points.size(), black);
  LineRaster(whole).segment(1.2f, 2.3f, 18.4f, 9.18f, black);
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x)
      EXPECT_NEAR(ink(joined, x, y), ink(whole, x, y), 2) << x << "," << y;
  // Shifted by one pixel down and right: the same drawing moved.
  QImage shifted = blank();
  LineRaster(shifted).polyline(points.data(), points.size(), black, 1, 1);
  for (int y = 1; y < whole.height(); ++y)
    for (int x = 1; x < whole.width(); ++x)
      EXPECT_EQ(ink(shifted, x, y), ink(joined, x - 1, y - 1)) << x << "," << y;
}

TEST(LineRaster, ColoursMixWithWhatIsUnder) {
  QImage img = blank();
  const QRgb blue = 0xff0000ff;
  LineRaster(img).segment(0, 4.0f, 20, 4.0f, blue);
  const QRgb half = img.pixel(6, 3);
  EXPECT_NEAR(qRed(half), 127, 1);
  EXPECT_NEAR(qGreen(half), 127, 1);
  EXPECT_EQ(qBlue(half), 255);
  EXPECT_EQ(qAlpha(half), 255);
}

TEST(LineRaster, WhatFallsOffThePictureIsLeftOut) {
  QImage img = blank();
  LineRaster raster(img);
  const float inf = std::numeric_limits<float>::infinity(),
              nan = std::numeric_limits<float>::quiet_NaN();
  raster.segment(-50, -3, 70, 14.5f, black);  // crosses the picture
  raster.segment(-1e9f, 6.5f, 1e9f, 6.5f, black);
  raster.segment(3.5f, -1e9f, 3.5f, 1e9f, black);
  raster.segment(25, 3, 40, 8, black);  // beside it
  raster.segment(0, nan, 10, 5, black);
  raster.segment(inf, 1, 10, 5, black);
  raster.segment(4, 4, 4, 4, black);  // no length
  EXPECT_EQ(ink(img, 10, 6), 255);
  EXPECT_EQ(ink(img, 3, 9), 255);
  // The crossing line enters at y = 4.36 in the first column.
  EXPECT_NEAR(ink(img, 0, 3) + ink(img, 0, 4), 255, 2);
  EXPECT_GT(ink(img, 0, 4), ink(img, 0, 3));

  // Ends beyond any whole number of pixels: the part on the picture drawn.
  QImage far = blank();
  const float huge = std::numeric_limits<float>::max();
  LineRaster(far).segment(-huge, 5.5f, huge, 5.5f, black);
  LineRaster(far).segment(1e30f, 2, 2e30f, 3, black);
  for (int y = 0; y < far.height(); ++y)
    for (int x = 0; x < far.width(); ++x)
      EXPECT_EQ(ink(far, x, y), y == 5 ? 255 : 0) << x << "," << y;
}

// Wandering polylines like the map's borders: segments of a given length
// (a map drawn small has short ones, a big one long ones) turning at
// random, in every direction.
std::vector<std::vector<MapPoint>> wandering_lines(float segment, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> turn(-1.2f, 1.2f), at(20, 180), start(0, 6.3f);
  std::vector<std::vector<MapPoint>> lines;
  for (int l = 0; l < 24; ++l) {
    std::vector<MapPoint> line{{at(random), at(random)}};
    float heading = start(random);
    for (int i = 0; i < 40; ++i) {
      heading += turn(random);
      const MapPoint& last = line.back();
      line.push_back({std::clamp(last.x + segment * std::cos(heading), 2.0f, 198.0f),
                      std::clamp(last.y + segment * std::sin(heading), 2.0f, 198.0f)});
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

class LineRasterLikeQPainter : public ::testing::TestWithParam<float> {};

// The same lines drawn by both on white, compared pixel by pixel: as much
// ink in all, in the same places, within a few levels where it differs.
TEST_P(LineRasterLikeQPainter, DrawsTheMapsBordersAsAOnePixelPenWould) {
  const QRgb grey = qRgb(0x80, 0x80, 0x7a);
  for (unsigned seed : {1u, 2u, 3u}) {
    const auto lines = wandering_lines(GetParam(), seed);
    QImage ours = blank(200, 200), theirs = blank(200, 200);
    LineRaster raster(ours);
    QPainterPath path;
    for (const auto& line : lines) {
      raster.polyline(line.data(), line.size(), grey);
      path.moveTo(line[0].x, line[0].y);
      for (size_t i = 1; i < line.size(); ++i) path.lineTo(line[i].x, line[i].y);
    }
    {
      QPainter p(&theirs);
      p.setRenderHint(QPainter::Antialiasing);
      QPen pen{QColor(grey), 1};
      pen.setCosmetic(true);
      pen.setCapStyle(Qt::FlatCap);
      pen.setJoinStyle(Qt::BevelJoin);
      p.strokePath(path, pen);
    }
    long ink_ours = 0, ink_theirs = 0, inked = 0, differing = 0, worst = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const int a = ink(ours, x, y), b = ink(theirs, x, y);
        ink_ours += a;
        ink_theirs += b;
        inked += a > 0 || b > 0;
        differing += std::abs(a - b) > 24;
        worst = std::max<long>(worst, std::abs(a - b));
      }
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    // Where segments meet, each column is shared by two of them here and
    // by one in QPainter: a little more ink at each turn, no more.
    EXPECT_NEAR(double(ink_ours) / double(ink_theirs), 1.0, 0.15);
    EXPECT_LT(differing, inked / 5);
    EXPECT_LE(worst, 128);  // never a whole pixel where the pen left none
  }
}

INSTANTIATE_TEST_SUITE_P(SegmentLengths, LineRasterLikeQPainter,
                         ::testing::Values(0.8f, 1.5f, 3.0f, 8.0f, 30.0f));

}  // namespace
}  // namespace cv::test
