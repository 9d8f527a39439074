#include "RemoteAddInMenu.h"

#include <utility>

#include "RemoteMenuItems.h"
#include "RemotePeer.h"
#include "VBExtAddInMenuProxy.h"

namespace tarvix {

RemoteAddInMenu::RemoteAddInMenu(std::shared_ptr<const RemotePeer> peer,
                                 const QDBusObjectPath& path)
    : peer_(std::move(peer)), proxy_(peer_->MakeProxy<VBExtAddInMenuProxy>(path)) {}

RemoteAddInMenu::~RemoteAddInMenu() = default;

std::shared_ptr<VBMenuItems> RemoteAddInMenu::MenuItems() {
  auto reply = proxy_->MenuItems();
  RemotePeer::Await(reply);
  return RemotePeer::Refer<RemoteMenuItems>(peer_, reply.value());
}

}  // namespace tarvix
