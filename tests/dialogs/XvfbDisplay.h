#pragma once

#include <sys/types.h>

namespace tarvix {

/// A private Xvfb display for the life of the object, optionally with a window manager;
/// DISPLAY names it and Qt uses xcb.
///
/// Made before the QApplication (as a static object), so the application connects to it.
class XvfbDisplay {
 public:
  explicit XvfbDisplay(bool withWindowManager);
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

 private:
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
};

}  // namespace tarvix
