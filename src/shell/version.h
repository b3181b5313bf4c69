// The program's version, as the About window shows it.
#pragma once

namespace cv {

constexpr int version_major = 1;
constexpr int version_minor = 0;
constexpr int version_revision = 0;

}  // namespace cv
