/*
 * Asks the host for the menu's collection and wraps the object path in its answer.
 */
#include "RemoteAddInMenu.h"

#include <utility>

#include "RemoteMenuItems.h"
#include "RemotePeer.h"
#include "VBExtAddInMenuProxy.h"

namespace tarvix {

RemoteAddInMenu::RemoteAddInMenu(std::shared_ptr<const RemotePeer> peer,
                                 const QDBusObjectPath& path)
    : peer_(std::move(peer)), path_(path) {}

Async<std::shared_ptr<VBMenuItems>> RemoteAddInMenu::MenuItems() {
  // Keeps the peer alive across the wait, after which no member is read.
  const auto peer = peer_;
  const QDBusPendingReply<QDBusObjectPath> reply =
      peer->ProxyAt<VBExtAddInMenuProxy>(path_).MenuItems();
  co_await peer->Answer(reply);
  co_return RemotePeer::Refer<RemoteMenuItems>(peer, reply.value());
}

}  // namespace tarvix
