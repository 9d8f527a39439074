#pragma once

#include <sys/types.h>

namespace tarvix {

/// A private Xvfb display for the life of the object; DISPLAY names it and Qt uses xcb.
///
/// Made before the QApplication (as a static object), so the application connects to it.
class XvfbDisplay {
 public:
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

 private:
  pid_t server_ = -1;
};

}  // namespace tarvix
