#include "platform/qt/startup_warmup.h"

#include <fontconfig/fontconfig.h>

#include <QDBusConnection>
#include <QGuiApplication>

namespace cv {

FontConfigWarmup::FontConfigWarmup() : thread_([] { FcInit(); }) {}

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
