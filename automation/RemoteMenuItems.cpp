/*
 * Adds lines to the host's menu and removes them, wrapping the path of each added line in a
 * RemoteMenuLine.
 */
#include "RemoteMenuItems.h"

#include <utility>

#include "RemoteMenuLine.h"
#include "RemotePeer.h"
#include "VBExtMenuItemsProxy.h"

namespace tarvix {

RemoteMenuItems::RemoteMenuItems(std::shared_ptr<const RemotePeer> peer,
                                 const QDBusObjectPath& path)
    : peer_(std::move(peer)), path_(path) {}

Async<std::shared_ptr<VBMenuLine>> RemoteMenuItems::Add(std::string caption) {
  const auto peer = peer_;
  const QDBusPendingReply<QDBusObjectPath> reply =
      peer->ProxyAt<VBExtMenuItemsProxy>(path_).Add(QString::fromStdString(caption));
  co_await peer->Answer(reply);
  co_return RemotePeer::Refer<RemoteMenuLine>(peer, reply.value());
}

Async<> RemoteMenuItems::Remove(std::shared_ptr<VBMenuLine> item) {
  const auto peer = peer_;
  // The host knows a line by its path alone. A null item, or one that is not a RemoteMenuLine, is
  // sent as "/".
  co_await peer->Answer(
      peer->ProxyAt<VBExtMenuItemsProxy>(path_).Remove(RemoteMenuLine::PathOf(item)));
}

}  // namespace tarvix
