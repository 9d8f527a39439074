/*
 * Serves an object whose Hold calls are stored as messages instead of being answered, so that a
 * test can reply later, in any order, through Answer or Fail with an index below Count().
 */
#include "HeldCalls.h"

#include <QDBusPendingCall>

namespace tarvix {

namespace {

constexpr char kPath[] = "/held";
constexpr char kInterface[] = "io.github.ombrel.tarvix.test.Held";

}  // namespace

HeldCalls::HeldCalls(const QDBusConnection& connection) : connection_(connection) {
  connection_.registerObject(QLatin1String(kPath), this, QDBusConnection::ExportAllSlots);
}

HeldCalls::~HeldCalls() {
  connection_.unregisterObject(QLatin1String(kPath));
}

QDBusPendingCall HeldCalls::CallFrom(const QDBusConnection& caller, int timeoutMs) const {
  const QDBusMessage hold =
      QDBusMessage::createMethodCall(connection_.baseService(), QLatin1String(kPath),
                                     QLatin1String(kInterface), QStringLiteral("Hold"));
  return caller.asyncCall(hold, timeoutMs);
}

void HeldCalls::Answer(int call, const QVariantList& values) {
  connection_.send(held_.at(call).createReply(values));
}

void HeldCalls::Fail(int call, const QString& name, const QString& message) {
  connection_.send(held_.at(call).createErrorReply(name, message));
}

int HeldCalls::Hold() {
  // Keeps Qt from replying when the slot returns: the 0 is never sent and only gives Hold a return
  // type.
  setDelayedReply(true);
  held_.append(message());
  return 0;
}

}  // namespace tarvix
