/*
 * Builds an isolated desktop session in order: folder, display, environment, then bus. A failed
 * folder or display ends the constructor early and leaves the bus pointer null. IsUp() therefore
 * checks the pointers as well as the servers, and the accessors fall back to an empty string.
 * Window searches and clicks run xdotool with the stored environment, which points it at the
 * private display.
 */
#include "TestSession.h"

#include <filesystem>
#include <sstream>

#include "ChildProcess.h"
#include "SessionBus.h"
#include "XvfbServer.h"

namespace tarvix {
namespace {

// xdotool reads the title as an extended regular expression.
std::string ExactTitle(const std::string& title) {
  // The anchors keep a longer title from matching, and escaped characters stand for themselves:
  // "a.b" becomes "^a\.b$".
  std::string pattern = "^";
  for (const char c : title) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) {
      pattern += '\\';
    }
    pattern += c;
  }
  return pattern + '$';
}

}  // namespace

TestSession::TestSession(const std::function<void(const Environment&)>& beforeBus, Frames frames) {
  if (folder_.Path().empty()) {
    return;
  }
  const std::filesystem::path runtime = folder_.Path() / "runtime";
  std::filesystem::create_directories(runtime);
  // Replaces the mode with 0700, since XDG_RUNTIME_DIR has to be accessible to its owner alone.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(DataHome());

  display_ = std::make_unique<XvfbServer>(
      XvfbServer::Options{.windowManager = frames == Frames::WindowManager});
  if (!display_->IsUp()) {
    return;
  }
  environment_ = Environment::Current();
  environment_.Set("XDG_DATA_HOME", DataHome())
      .Set("XDG_RUNTIME_DIR", runtime.string())
      // Every start of tarvix registers it in VB.INI; that file must be the test's own too.
      .Set("XDG_CONFIG_HOME", ConfigHome())
      .Unset("WINDIR")
      .Set("DISPLAY", display_->Display())
      .Set("QT_QPA_PLATFORM", "xcb")
      .Unset("DBUS_SESSION_BUS_ADDRESS")
      .Unset("WAYLAND_DISPLAY");
  // The callback sees the finished variables except the bus address, which is known only once the
  // daemon is up.
  if (beforeBus) {
    beforeBus(environment_);
  }
  bus_ = std::make_unique<SessionBus>(environment_);
  if (bus_->IsUp()) {
    environment_.Set("DBUS_SESSION_BUS_ADDRESS", bus_->Address());
  }
}

TestSession::~TestSession() {
  // The bus first: the programs it started may still talk to the display.
  bus_.reset();
  display_.reset();
}

bool TestSession::IsUp() const {
  return display_ && display_->IsUp() && bus_ && bus_->IsUp();
}

const std::string& TestSession::Address() const {
  static const std::string none;
  return bus_ ? bus_->Address() : none;
}

const std::string& TestSession::Display() const {
  static const std::string none;
  return display_ ? display_->Display() : none;
}

std::vector<std::string> TestSession::VisibleWindows(const std::string& title) const {
  // Only the output counts, not the exit status, so a search that prints nothing yields an empty
  // list.
  std::istringstream ids(ChildProcess::Run(ProcessRequest({"xdotool", "search", "--onlyvisible",
                                                           "--name", ExactTitle(title)})
                                               .WithEnvironment(environment_))
                             .out);
  std::vector<std::string> windows;
  for (std::string id; std::getline(ids, id);) {
    if (!id.empty()) {
      windows.push_back(id);
    }
  }
  return windows;
}

bool TestSession::Click(const std::string& window, int x, int y) const {
  // One xdotool call chains both commands, so the click follows the move directly; the coordinates
  // are relative to the window.
  return ChildProcess::Run(ProcessRequest({"xdotool", "mousemove", "--window", window,
                                           std::to_string(x), std::to_string(y), "click", "1"})
                               .WithEnvironment(environment_))
             .status == 0;
}

}  // namespace tarvix
