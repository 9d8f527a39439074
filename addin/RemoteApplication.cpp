/*
 * Asks the host application for its Add-Ins menu without blocking the thread, then wraps the
 * returned path on the same peer.
 */
#include "RemoteApplication.h"

#include <utility>

#include "RemoteAddInMenu.h"
#include "RemotePeer.h"
#include "VBExtApplicationProxy.h"

namespace tarvix {

RemoteApplication::RemoteApplication(std::shared_ptr<const RemotePeer> peer,
                                     const QDBusObjectPath& path)
    : peer_(std::move(peer)), path_(path) {}

Async<std::shared_ptr<VBAddInMenu>> RemoteApplication::AddInMenu() {
  // This copy in the coroutine's frame keeps the peer alive through the wait; no member is read
  // afterwards.
  const auto peer = peer_;
  const QDBusPendingReply<QDBusObjectPath> reply =
      peer->ProxyAt<VBExtApplicationProxy>(path_).AddInMenu();
  co_await peer->Answer(reply);
  co_return RemotePeer::Refer<RemoteAddInMenu>(peer, reply.value());
}

}  // namespace tarvix
