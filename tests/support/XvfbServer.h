#pragma once

#include <memory>
#include <string>

#include "ChildProcess.h"

namespace tarvix {

/// A private Xvfb display for the life of the object, optionally with a window manager.
///
/// Made in a test's main or fixture, never in a global object, so that listing a binary's tests
/// starts no display.
class XvfbServer {
 public:
  struct Options {
    int width = 1024;
    int height = 768;
    int depth = 24;
    /// Openbox, which frames the windows once they are mapped.
    bool windowManager = false;
  };

  explicit XvfbServer(const Options& options);
  XvfbServer() : XvfbServer(Options{}) {}
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  /// Whether the display, and the window manager when asked for, run.
  bool IsUp() const { return !display_.empty(); }
  /// ":N", as DISPLAY takes it.
  const std::string& Display() const { return display_; }

  /// Points this process's DISPLAY at the server and Qt at xcb, for a QApplication made after.
  /// Qt's xcb platform then brings in libdbus, whose accessibility buffer lives as long as the
  /// process: such a binary tells LeakSanitizer so itself (__lsan_default_suppressions).
  void UseInThisProcess() const;

 private:
  bool StartWindowManager();

  ChildProcess server_;
  ChildProcess windowManager_;
  std::string display_;
};

}  // namespace tarvix
