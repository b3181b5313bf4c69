// Build step: writes a picture's pixels as a C++ source file, so that the
// program shows its logo without decoding a picture at start-up (reading a
// picture file makes Qt look through all its image format plugins first).
//
// Usage: logo_pixels PICTURE OUT.cpp
#include <QCoreApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PICTURE OUT.cpp\n", argv[0]);
    return 2;
  }
  const QImage image =
      QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) {
    std::fprintf(stderr, "logo_pixels: cannot read %s\n", argv[1]);
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::fprintf(out,
               "// Written by the build (tools/logo_pixels) from %s.\n"
               "namespace cv {\nextern const int logo_width = %d;\nextern const int logo_height = "
               "%d;\nalignas(4) extern const unsigned char logo_pixels[] = {",
               argv[1], image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const uchar* line = image.constScanLine(y);
    for (int x = 0; x < image.width() * 4; ++x)
      std::fprintf(out, "%s%u,", (x % 32) ? "" : "\n", line[x]);
  }
  std::fprintf(out, "\n};\n}  // namespace cv\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
