/*
 * Joins a private test session to Qt's D-Bus classes by recording the name of each connection it
 * opens and converting the session's variables for QProcess.
 */
#include "BusSession.h"

#include <gtest/gtest.h>

#include "ChildProcess.h"

namespace tarvix {

BusSession::~BusSession() {
  // This body runs before the members are destroyed, so the connections close while session_ still
  // exists.
  for (const QString& name : connections_) {
    QDBusConnection::disconnectFromBus(name);
  }
}

std::unique_ptr<BusSession> BusSession::StartingTheAddIn(const std::string& executable,
                                                         TestSession::Frames frames) {
  return std::make_unique<BusSession>(
      [&executable](const Environment& environment) {
        const ProcessResult regserver = ChildProcess::Run(
            ProcessRequest({executable, "--regserver"}).WithEnvironment(environment), 20000);
        // A failed registration is recorded as a test failure but does not stop the session from
        // being built.
        EXPECT_EQ(regserver.status, 0) << regserver.err;
      },
      frames);
}

QProcessEnvironment BusSession::ProcessVariables() const {
  QProcessEnvironment variables;
  for (const std::string& entry : Variables().Entries()) {
    // Only the first equals sign separates, so `A=b=c` keeps the value `b=c`.
    const auto equals = entry.find('=');
    variables.insert(QString::fromStdString(entry.substr(0, equals)),
                     QString::fromStdString(entry.substr(equals + 1)));
  }
  return variables;
}

QDBusConnection BusSession::Connect(const QString& name) {
  connections_.append(name);
  return QDBusConnection::connectToBus(QString::fromStdString(session_.Address()), name);
}

}  // namespace tarvix
