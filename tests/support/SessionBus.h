#pragma once

#include <memory>
#include <string>

#include "ChildProcess.h"

namespace tarvix {

class TemporaryFolder;

/// A private session bus (dbus-daemon) for the life of the object.
class SessionBus {
 public:
  /// The daemon gets `environment`, and with it XDG_DATA_HOME, where it finds the services it
  /// may start, and the environment those services run in.
  explicit SessionBus(const Environment& environment);
  /// A bus that starts services from `serviceFolder` alone, such as the build's, so that no
  /// program installed on the machine answers in the build's place.
  SessionBus(const Environment& environment, const std::string& serviceFolder);
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  bool IsUp() const { return !address_.empty(); }
  /// What DBUS_SESSION_BUS_ADDRESS takes.
  const std::string& Address() const { return address_; }

 private:
  void Start(const Environment& environment, const std::string& configuration);

  std::unique_ptr<TemporaryFolder> folder_;
  ChildProcess daemon_;
  std::string address_;
};

}  // namespace tarvix
