#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Environment.h"
#include "TemporaryFolder.h"

namespace tarvix {

class SessionBus;
class XvfbServer;

/// A session of our own for one test: an Xvfb display and a private session bus, with
/// XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR in a fresh folder, so that the bus
/// activates what the test registers there and every VB.INI is the test's own.
class TestSession {
 public:
  /// Whether a window manager (openbox) frames the display's windows.
  enum class Frames { None, WindowManager };

  /// `beforeBus` runs with the session's environment before the bus starts, to register services.
  explicit TestSession(const std::function<void(const Environment&)>& beforeBus = {},
                       Frames frames = Frames::None);
  ~TestSession();
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  bool IsUp() const;
  const std::string& Address() const;
  const std::string& Display() const;
  std::string DataHome() const { return (folder_.Path() / "data").string(); }
  /// Where the session's programs keep VB.INI.
  std::string ConfigHome() const { return (folder_.Path() / "config").string(); }

  /// The environment the bus gives the programs it starts.
  const Environment& Variables() const { return environment_; }

  /// The ids of the visible windows on the display whose title is `title` exactly.
  std::vector<std::string> VisibleWindows(const std::string& title) const;
  /// Clicks the first mouse button at `x`, `y` pixels in the client area of `window`.
  bool Click(const std::string& window, int x, int y) const;

 private:
  TemporaryFolder folder_;
  Environment environment_;
  std::unique_ptr<XvfbServer> display_;
  std::unique_ptr<SessionBus> bus_;
};

}  // namespace tarvix
