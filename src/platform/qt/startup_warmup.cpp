#include "platform/qt/startup_warmup.h"

#include <fontconfig/fontconfig.h>

#include <QDBusConnection>
#include <QGuiApplication>
#include <clocale>

namespace cv {

std::jthread warm_font_configuration() {
  // The QApplication sets the environment's locale as it starts, and
  // fontconfig reads numbers by the locale: set here first, before the
  // thread runs, the application's own call then changes nothing under it.
  std::setlocale(LC_ALL, "");
  return std::jthread([] { FcInit(); });
}

namespace {

// The platforms whose integration starts the AT-SPI accessibility bridge.
bool platform_has_accessibility_bridge() {
  const QString name = QGuiApplication::platformName();
  return name == "xcb" || name.startsWith("wayland");
}

}  // namespace

std::jthread warm_session_bus() {
  if (!platform_has_accessibility_bridge()) return {};
  return std::jthread([] { QDBusConnection::sessionBus(); });
}

}  // namespace cv
