#include "RemoteMenuLine.h"

#include <QDBusMessage>
#include <utility>

#include "RemotePeer.h"
#include "VBExtMenuLineProxy.h"

namespace tarvix {

namespace {

// Each item is new, so a proxy made for it would serve one call only; and Qt makes every proxy
// watch its peer's name. The calls are made by hand instead.
QDBusPendingCall CallItem(const RemotePeer& peer, const QDBusObjectPath& item,
                          const QString& member, const QVariant& argument) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      peer.Name(), item.path(), QLatin1String(VBExtMenuLineProxy::staticInterfaceName()), member);
  call << argument;
  return peer.Connection().asyncCall(call, RemotePeer::BusLibraryTimeoutMs());
}

}  // namespace

RemoteMenuLine::RemoteMenuLine(std::shared_ptr<const RemotePeer> peer, const QDBusObjectPath& path)
    : peer_(std::move(peer)), path_(path) {}

QDBusObjectPath RemoteMenuLine::PathOf(const std::shared_ptr<VBMenuLine>& line) {
  // Every menu line that the add-in holds came from a host over D-Bus.
  const auto* remote = dynamic_cast<const RemoteMenuLine*>(line.get());
  return remote ? remote->path_ : RemotePeer::EmptyReference();
}

Async<std::int32_t> RemoteMenuLine::ConnectEvents(std::shared_ptr<TVXEvents> handler) {
  const auto peer = peer_;
  const QDBusPendingReply<int> reply = CallItem(*peer, path_, QStringLiteral("ConnectEvents"),
                                                QVariant::fromValue(peer->ExportHandler(handler)));
  co_await peer->Answer(reply);
  co_return reply.value();
}

Async<> RemoteMenuLine::DisconnectEvents(std::int32_t connectionId) {
  const auto peer = peer_;
  co_await peer->Answer(CallItem(*peer, path_, QStringLiteral("DisconnectEvents"),
                                 QVariant::fromValue(static_cast<int>(connectionId))));
}

}  // namespace tarvix
