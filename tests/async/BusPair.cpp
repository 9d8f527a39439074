/*
 * Starts a bus daemon for a test, joins it twice from this process under two connection names, and
 * pumps the Qt event loop while the test waits. Calls and answers between the two connections are
 * delivered as events, so a test moves them on by calling ServeUntil. TearDown undoes SetUp in
 * reverse: handles, then connections, then the daemon.
 */
#include "BusPair.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QEventLoop>
#include <QTimer>

#include "Environment.h"
#include "SessionBus.h"

namespace tarvix {

namespace {

constexpr int kFailSafeMs = 30000;
constexpr char kServer[] = "async-server";
constexpr char kClient[] = "async-client";

}  // namespace

BusPair::BusPair() = default;

BusPair::~BusPair() = default;

void BusPair::SetUp() {
  bus_ = std::make_unique<SessionBus>(Environment::Current());
  ASSERT_TRUE(bus_->IsUp()) << "dbus-daemon did not start";
  const QString address = QString::fromStdString(bus_->Address());
  server_ = QDBusConnection::connectToBus(address, QLatin1String(kServer));
  client_ = QDBusConnection::connectToBus(address, QLatin1String(kClient));
  ASSERT_TRUE(server_.isConnected()) << server_.lastError().message().toStdString();
  ASSERT_TRUE(client_.isConnected()) << client_.lastError().message().toStdString();
}

void BusPair::TearDown() {
  // What the steps let go of with deleteLater goes now, before the leak check at exit.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A connection closes only when no handle to it is left.
  server_ = QDBusConnection(QString());
  client_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(QLatin1String(kServer));
  QDBusConnection::disconnectFromBus(QLatin1String(kClient));
  bus_.reset();
}

bool BusPair::ServeUntil(const std::function<bool()>& done) {
  QTimer failSafe;
  failSafe.setSingleShot(true);
  failSafe.start(kFailSafeMs);
  while (!done()) {
    if (!failSafe.isActive()) {
      return false;
    }
    // Sleeps until an event comes; the timer's expiry is one too, so a silent bus still wakes the
    // loop to find the timer inactive.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace tarvix
