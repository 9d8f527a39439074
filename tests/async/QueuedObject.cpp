/*
 * Puts a CallQueue behind an object on the bus: each Run or Close that arrives delays its reply
 * and hands its message to the queue, which answers it later. For Run, the number in the call
 * picks the steps that go with it. SendRun and SendClose make those same calls from the client's
 * side.
 */
#include "QueuedObject.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <utility>

#include "CallQueue.h"

namespace tarvix {

namespace {

constexpr char kPath[] = "/queued";
constexpr char kInterface[] = "io.github.ombrel.tarvix.test.Queued";

}  // namespace

QueuedObject::QueuedObject(const QDBusConnection& connection, std::function<Async<>(int)> steps)
    : connection_(connection),
      steps_(std::move(steps)),
      queue_(std::make_unique<CallQueue>(connection_, QLatin1String(kGoneMessage))) {
  connection_.registerObject(QLatin1String(kPath), this, QDBusConnection::ExportAllSlots);
}

QueuedObject::~QueuedObject() {
  connection_.unregisterObject(QLatin1String(kPath));
}

QDBusPendingCall QueuedObject::SendRun(const QDBusConnection& caller, int number) const {
  QDBusMessage run =
      QDBusMessage::createMethodCall(connection_.baseService(), QLatin1String(kPath),
                                     QLatin1String(kInterface), QStringLiteral("Run"));
  run << number;
  return caller.asyncCall(run);
}

QDBusPendingCall QueuedObject::SendClose(const QDBusConnection& caller) const {
  return caller.asyncCall(
      QDBusMessage::createMethodCall(connection_.baseService(), QLatin1String(kPath),
                                     QLatin1String(kInterface), QStringLiteral("Close")));
}

void QueuedObject::DestroyQueue() {
  // Run, Close and Queue() dereference the queue, so none of them may be used after this; the
  // object itself stays registered until its destructor.
  queue_.reset();
}

void QueuedObject::Run(int number) {
  ++received;
  setDelayedReply(true);
  queue_->Push(message(), steps_(number));
}

void QueuedObject::Close() {
  ++received;
  setDelayedReply(true);
  queue_->PushClose(message(), [this] { closed = true; });
}

}  // namespace tarvix
