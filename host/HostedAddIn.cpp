#include "HostedAddIn.h"

#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <optional>
#include <utility>

#include "BusAnswer.h"
#include "CallError.h"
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

void HostedAddIn::Connect() {
  if (state_ != State::Off) {
    return;
  }
  state_ = State::Connecting;
  calls_.Start(Connecting());
}

Async<> HostedAddIn::Connecting() {
  try {
    // By its well-known name, so that the bus starts the add-in when it is not running.
    ClassFactoryProxy factory(progId_, FactoryPathOf(progId_), connection_);
    const QDBusPendingReply<QDBusObjectPath> created = factory.CreateInstance();
    co_await BusAnswer(created, kCallTimeoutMs, Late());
    server_ = created.reply().service();
    instance_ = created.value().path();
    TVXClassProxy addIn(server_, instance_, connection_);
    co_await BusAnswer(addIn.ConnectAddIn(QDBusObjectPath(QLatin1String(HostApplication::kPath))),
                       kCallTimeoutMs, Late());
  } catch (const CallError& error) {
    if (!instance_.isEmpty()) {
      Release();
    }
    state_ = State::Off;
    emit Failed(QString::fromStdString(error.what()));
    emit NotConnected();
    co_return;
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
  calls_.Start(Disconnecting());
}

Async<> HostedAddIn::Disconnecting() {
  std::optional<QString> failure;
  try {
    TVXClassProxy addIn(server_, instance_, connection_);
    co_await BusAnswer(addIn.DisconnectAddIn(0), kCallTimeoutMs, Late());
  } catch (const CallError& error) {
    failure = QString::fromStdString(error.what());
  }
  if (state_ != State::Disconnecting) {
    co_return;  // it left the bus before it answered, and is let go already
  }
  // The add-in is let go even when it failed to disconnect: the user switched it off.
  Release();
  state_ = State::Off;
  if (failure) {
    emit Failed(*failure);
  }
  emit Disconnected();
}

std::string HostedAddIn::Late() const {
  return tr("The add-in %1 did not answer within %2 seconds.")
      .arg(progId_)
      .arg(kCallTimeoutMs / 1000)
      .toStdString();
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
