#pragma once

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "TestSession.h"

namespace tarvix {

/// A private session with this test's Qt connections to its bus, which all close before the
/// bus goes: a name left connected would hand the next test a connection to a dead bus.
class BusSession {
 public:
  /// `beforeBus` runs with the session's environment before the bus starts, to register services.
  explicit BusSession(const std::function<void(const Environment&)>& beforeBus = {},
                      TestSession::Frames frames = TestSession::Frames::None)
      : session_(beforeBus, frames) {}
  ~BusSession();
  /// A session whose bus starts the add-in `tarvix` (the program at `executable`) when a client
  /// asks for it, from the service file that its `--regserver` writes into the session's folder.
  static std::unique_ptr<BusSession> StartingTheAddIn(
      const std::string& executable, TestSession::Frames frames = TestSession::Frames::None);
  BusSession(const BusSession&) = delete;
  BusSession& operator=(const BusSession&) = delete;

  bool IsUp() const { return session_.IsUp(); }
  const TestSession& Session() const { return session_; }
  /// The environment the bus gives the programs it starts.
  const Environment& Variables() const { return session_.Variables(); }
  /// The same, as QProcess takes it, for a program that a test drives line by line.
  QProcessEnvironment ProcessVariables() const;

  /// A new connection to the bus, under the Qt connection name `name`.
  QDBusConnection Connect(const QString& name);

 private:
  TestSession session_;
  QStringList connections_;
};

}  // namespace tarvix
