/*
 * Hands out the installed services or, with none installed, one shared desktop object that is
 * built on first need.
 */
#include "PlatformServices.h"

#include "DesktopServices.h"

namespace tarvix {
namespace {

PlatformServices* installed = nullptr;

}  // namespace

PlatformServices& PlatformServices::Current() {
  if (installed != nullptr) {
    return *installed;
  }
  static DesktopServices desktop;
  return desktop;
}

void PlatformServices::Install(PlatformServices* services) {
  installed = services;
}

}  // namespace tarvix
