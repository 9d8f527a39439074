/*
 * Connects a click handler to a host menu line and disconnects it again, waiting for each answer
 * without blocking. The number that connecting yields is the one disconnecting takes.
 */
#include "RemoteMenuLine.h"

#include <utility>

#include "RemotePeer.h"
#include "VBExtMenuLineProxy.h"

namespace tarvix {

RemoteMenuLine::RemoteMenuLine(std::shared_ptr<const RemotePeer> peer, const QDBusObjectPath& path)
    : peer_(std::move(peer)), path_(path) {}

QDBusObjectPath RemoteMenuLine::PathOf(const std::shared_ptr<VBMenuLine>& line) {
  // Every menu line that the add-in holds came from a host over D-Bus.
  const auto* remote = dynamic_cast<const RemoteMenuLine*>(line.get());
  // A null line fails the cast too and gives "/".
  return remote ? remote->path_ : RemotePeer::EmptyReference();
}

Async<std::int32_t> RemoteMenuLine::ConnectEvents(std::shared_ptr<TVXEvents> handler) {
  // Keeps the peer alive in the coroutine's frame while the host answers.
  const auto peer = peer_;
  const QDBusPendingReply<int> reply =
      peer->ProxyAt<VBExtMenuLineProxy>(path_).ConnectEvents(peer->ExportHandler(handler));
  co_await peer->Answer(reply);
  co_return reply.value();
}

Async<> RemoteMenuLine::DisconnectEvents(std::int32_t connectionId) {
  const auto peer = peer_;
  co_await peer->Answer(peer->ProxyAt<VBExtMenuLineProxy>(path_).DisconnectEvents(connectionId));
}

}  // namespace tarvix
