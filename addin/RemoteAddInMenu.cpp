/*
 * Fetches the menu's item collection with a blocking D-Bus call and wraps the returned path as an
 * object on the same peer.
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

std::shared_ptr<VBMenuItems> RemoteAddInMenu::MenuItems() {
  auto reply = peer_->ProxyAt<VBExtAddInMenuProxy>(path_).MenuItems();
  // Must come before `reply.value()`; a failed call throws here.
  RemotePeer::Await(reply);
  return RemotePeer::Refer<RemoteMenuItems>(peer_, reply.value());
}

}  // namespace tarvix
