// Build step: writes a picture's pixels as a C++ source file, so that the
// program shows its logo and its icon without decoding a picture at
// start-up (reading a picture file makes Qt look through all its image
// format plugins first, and an SVG file needs the SVG plugin).
//
// Usage: logo_pixels PICTURE OUT.cpp NAME [SIZE]
//
// Writes NAME_width, NAME_height and NAME_pixels (premultiplied ARGB32). An
// SVG picture is drawn SIZE pixels square.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QImage picture(const char* path, int size) {
  const QString file = QString::fromLocal8Bit(path);
  if (!file.endsWith(".svg", Qt::CaseInsensitive))
    return QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QSvgRenderer svg(file);
  if (!svg.isValid() || size <= 0) return {};
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  svg.render(&painter);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s PICTURE OUT.cpp NAME [SIZE]\n", argv[0]);
    return 2;
  }
  // No screen is needed to draw into a picture.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const char* name = argv[3];
  const QImage image = picture(argv[1], argc == 5 ? std::atoi(argv[4]) : 0);
  if (image.isNull()) {
    std::fprintf(stderr, "logo_pixels: cannot read %s\n", argv[1]);
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::fprintf(out,
               "// Written by the build (tools/logo_pixels) from %s.\n"
               "namespace cv {\nextern const int %s_width = %d;\nextern const int %s_height = "
               "%d;\nalignas(4) extern const unsigned char %s_pixels[] = {",
               argv[1], name, image.width(), name, image.height(), name);
  for (int y = 0; y < image.height(); ++y) {
    const uchar* line = image.constScanLine(y);
    for (int x = 0; x < image.width() * 4; ++x)
      std::fprintf(out, "%s%u,", (x % 32) ? "" : "\n", line[x]);
  }
  std::fprintf(out, "\n};\n}  // namespace cv\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
