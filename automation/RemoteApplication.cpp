#include "RemoteApplication.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <utility>

#include "CallError.h"
#include "RemoteAddInMenu.h"
#include "RemotePeer.h"
#include "VBExtApplicationProxy.h"

namespace tarvix {

namespace {

constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kDialectProperty[] = "Dialect";

}  // namespace

RemoteApplication::RemoteApplication(std::shared_ptr<const RemotePeer> peer,
                                     const QDBusObjectPath& path)
    : peer_(std::move(peer)), path_(path) {}

Async<std::shared_ptr<VBAddInMenu>> RemoteApplication::AddInMenu() {
  const auto peer = peer_;
  const QDBusPendingReply<QDBusObjectPath> reply =
      peer->ProxyAt<VBExtApplicationProxy>(path_).AddInMenu();
  co_await peer->Answer(reply);
  co_return RemotePeer::Refer<RemoteAddInMenu>(peer, reply.value());
}

Async<std::string> RemoteApplication::Dialect() {
  const auto peer = peer_;
  // The generated proxy reads properties only by blocking, so the call is made by hand; and
  // without a proxy, Qt does not watch the host's name for it.
  QDBusMessage get = QDBusMessage::createMethodCall(
      peer->Name(), path_.path(), QLatin1String(kProperties), QStringLiteral("Get"));
  get << QLatin1String(VBExtApplicationProxy::staticInterfaceName())
      << QLatin1String(kDialectProperty);
  const QDBusPendingReply<QDBusVariant> reply =
      peer->Connection().asyncCall(get, RemotePeer::BusLibraryTimeoutMs());
  co_await peer->Answer(reply);
  const QVariant value = reply.value().variant();
  if (value.metaType() != QMetaType::fromType<QString>()) {
    throw CallError(QDBusError::errorString(QDBusError::InvalidSignature).toStdString(),
                    "The development environment named its Basic with something other "
                    "than a text.");
  }
  co_return value.toString().toStdString();
}

}  // namespace tarvix
