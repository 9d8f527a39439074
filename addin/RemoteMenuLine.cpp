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
  return remote ? remote->path_ : RemotePeer::EmptyReference();
}

std::int32_t RemoteMenuLine::ConnectEvents(const std::shared_ptr<TVXEvents>& handler) {
  auto reply =
      peer_->ProxyAt<VBExtMenuLineProxy>(path_).ConnectEvents(peer_->ExportHandler(handler));
  RemotePeer::Await(reply);
  return reply.value();
}

void RemoteMenuLine::DisconnectEvents(std::int32_t connectionId) {
  auto reply = peer_->ProxyAt<VBExtMenuLineProxy>(path_).DisconnectEvents(connectionId);
  RemotePeer::Await(reply);
}

}  // namespace tarvix
