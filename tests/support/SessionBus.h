#pragma once

#include <string>

#include "ChildProcess.h"

namespace tarvix {

/// A private session bus (dbus-daemon) for the life of the object.
class SessionBus {
 public:
  /// The daemon gets `environment`, and with it XDG_DATA_HOME, where it finds the services it
  /// may start, and the environment those services run in.
  explicit SessionBus(const Environment& environment);
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  bool IsUp() const { return !address_.empty(); }
  /// What DBUS_SESSION_BUS_ADDRESS takes.
  const std::string& Address() const { return address_; }

 private:
  ChildProcess daemon_;
  std::string address_;
};

}  // namespace tarvix
