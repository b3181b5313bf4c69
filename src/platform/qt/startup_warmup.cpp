#include "platform/qt/startup_warmup.h"

#include <fontconfig/fontconfig.h>

#include <QDBusConnection>
#include <QGuiApplication>
#include <clocale>

namespace cv {

FontConfigWarmup::FontConfigWarmup() {
  // The QApplication sets the environment's locale as it starts, and
  // fontconfig reads numbers by the locale: set here first, before the
  // thread runs, the application's own call then changes nothing under it.
  std::setlocale(LC_ALL, "");
  thread_ = std::thread([] { FcInit(); });
}

FontConfigWarmup::~FontConfigWarmup() {
  thread_.join();
}

namespace {

// The platforms whose integration starts the AT-SPI accessibility bridge.
bool platform_has_accessibility_bridge() {
  const QString name = QGuiApplication::platformName();
  return name == "xcb" || name.startsWith("wayland");
}

}  // namespace

SessionBusWarmup::SessionBusWarmup() {
  if (platform_has_accessibility_bridge())
    thread_ = std::thread([] { QDBusConnection::sessionBus(); });
}

SessionBusWarmup::~SessionBusWarmup() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace cv
