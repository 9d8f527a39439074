#include "BusSession.h"

namespace tarvix {

BusSession::~BusSession() {
  for (const QString& name : connections_) {
    QDBusConnection::disconnectFromBus(name);
  }
}

QDBusConnection BusSession::Connect(const QString& name) {
  connections_.append(name);
  return QDBusConnection::connectToBus(QString::fromStdString(session_.Address()), name);
}

}  // namespace tarvix
