#include "WaylandDesktop.h"

#include <QGuiApplication>

namespace tarvix {

bool WaylandDesktop::InUse() {
  // Qt names each of its Wayland platforms after the protocol: "wayland", "wayland-egl" and so on.
  return qGuiApp != nullptr && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace tarvix
