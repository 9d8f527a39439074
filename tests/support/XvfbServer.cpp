/*
 * Starts Xvfb, reads its display number through a pipe, and optionally starts openbox on that
 * display. A non-empty display_ is the sign of success, so it is set only after the number arrives
 * and cleared again if the window manager fails. The destructor ends both processes.
 */
#include "XvfbServer.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "TemporaryFolder.h"

namespace tarvix {
namespace {

// Limits each wait separately, so a start with a window manager may take about twice this long.
constexpr int kStartMs = 20000;

}  // namespace

XvfbServer::XvfbServer(const Options& options) {
  const std::string screen = std::to_string(options.width) + 'x' + std::to_string(options.height) +
                             'x' + std::to_string(options.depth);
  // Xvfb writes the display number to the descriptor once it accepts connections.
  if (!server_.Start(
          ProcessRequest({"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"})
              .WithStreams(Stream::Null(), Stream::Pipe(), Stream::Null()))) {
    return;
  }
  const auto number = server_.ReadLine(kStartMs);
  if (!number || number->empty()) {
    return;
  }
  display_ = ':' + *number;
  if (options.windowManager && !StartWindowManager()) {
    display_.clear();
  }
}

XvfbServer::~XvfbServer() {
  // The window manager is a client of the server, so it goes first.
  windowManager_.Terminate();
  server_.Terminate();
}

void XvfbServer::UseInThisProcess() const {
  setenv("DISPLAY", display_.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
}

bool XvfbServer::StartWindowManager() {
  // Openbox runs its start-up command once it manages windows; earlier ones could go unmapped.
  const TemporaryFolder folder;
  if (folder.Path().empty()) {
    return false;
  }
  // The file's appearance is the signal; its folder can go on return because the marker matters
  // only during the wait.
  const std::filesystem::path ready = folder.Path() / "ready";
  if (!windowManager_.Start(
          ProcessRequest({"openbox", "--startup", "touch '" + ready.string() + "'"})
              .WithEnvironment(Environment::Current().Set("DISPLAY", display_))
              .WithStreams(Stream::Null(), Stream::Null(), Stream::Null()))) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
  while (!std::filesystem::exists(ready)) {
    // A window manager that exits early ends the wait at once instead of using up the deadline.
    if (std::chrono::steady_clock::now() > deadline || !windowManager_.Running()) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace tarvix
