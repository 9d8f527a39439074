#include "HostedAddIn.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <utility>

#include "ClassFactoryProxy.h"
#include "HostApplication.h"
#include "TVXClassProxy.h"

namespace tarvix {

namespace {

QString FactoryPathOf(const QString& progId) {
  return QLatin1Char('/') + QString(progId).replace(QLatin1Char('.'), QLatin1Char('/'));
}

}  // namespace

HostedAddIn::HostedAddIn(const QDBusConnection& connection, QString progId, QObject* parent)
    : QObject(parent), connection_(connection), progId_(std::move(progId)) {}

void HostedAddIn::Then(const QDBusPendingCall& call,
                       void (HostedAddIn::*next)(QDBusPendingCallWatcher*)) {
  auto* watcher = new QDBusPendingCallWatcher(call, this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, next](auto* finished) {
    (this->*next)(finished);
    finished->deleteLater();
  });
}

void HostedAddIn::Connect() {
  if (state_ != State::Off) {
    return;
  }
  state_ = State::Connecting;
  // By its well-known name, so that the bus starts the add-in when it is not running.
  ClassFactoryProxy factory(progId_, FactoryPathOf(progId_), connection_);
  factory.setTimeout(kCallTimeoutMs);
  Then(factory.CreateInstance(), &HostedAddIn::Created);
}

void HostedAddIn::Created(QDBusPendingCallWatcher* call) {
  const QDBusPendingReply<QDBusObjectPath> reply = *call;
  if (reply.isError()) {
    state_ = State::Off;
    emit Failed(reply.error().message());
    emit NotConnected();
    return;
  }
  server_ = reply.reply().service();
  instance_ = reply.value().path();
  TVXClassProxy addIn(server_, instance_, connection_);
  addIn.setTimeout(kCallTimeoutMs);
  Then(addIn.ConnectAddIn(QDBusObjectPath(QLatin1String(HostApplication::kPath))),
       &HostedAddIn::ConnectAnswered);
}

void HostedAddIn::ConnectAnswered(QDBusPendingCallWatcher* call) {
  if (call->isError()) {
    Release();
    state_ = State::Off;
    emit Failed(call->error().message());
    emit NotConnected();
    return;
  }
  state_ = State::On;
  serverWatch_ = new QDBusServiceWatcher(server_, connection_,
                                         QDBusServiceWatcher::WatchForUnregistration, this);
  connect(serverWatch_, &QDBusServiceWatcher::serviceUnregistered, this, &HostedAddIn::Left);
  emit Connected();
}

void HostedAddIn::Disconnect() {
  if (state_ != State::On) {
    return;
  }
  state_ = State::Disconnecting;
  TVXClassProxy addIn(server_, instance_, connection_);
  addIn.setTimeout(kCallTimeoutMs);
  Then(addIn.DisconnectAddIn(0), &HostedAddIn::DisconnectAnswered);
}

void HostedAddIn::DisconnectAnswered(QDBusPendingCallWatcher* call) {
  if (state_ != State::Disconnecting) {
    return;  // it left the bus before it answered, and is let go already
  }
  // The add-in is let go even when it failed to disconnect: the user switched it off.
  Release();
  state_ = State::Off;
  if (call->isError()) {
    emit Failed(call->error().message());
  }
  emit Disconnected();
}

void HostedAddIn::Left() {
  // A watcher that Release let go may still report.
  if (!IsConnected()) {
    return;
  }
  // Later: the watcher is the sender of this call.
  serverWatch_->deleteLater();
  serverWatch_ = nullptr;
  state_ = State::Off;
  server_.clear();
  instance_.clear();
  emit Failed(tr("The add-in %1 has left the session bus.").arg(progId_));
  emit Disconnected();
}

void HostedAddIn::Release() {
  if (serverWatch_) {
    serverWatch_->deleteLater();
    serverWatch_ = nullptr;
  }
  ClassFactoryProxy factory(server_, FactoryPathOf(progId_), connection_);
  factory.Release(QDBusObjectPath(instance_));
  server_.clear();
  instance_.clear();
}

}  // namespace tarvix
