#include "RemoteApplication.h"

#include <utility>

#include "RemoteAddInMenu.h"
#include "RemotePeer.h"
#include "VBExtApplicationProxy.h"

namespace tarvix {

RemoteApplication::RemoteApplication(std::shared_ptr<const RemotePeer> peer,
                                     const QDBusObjectPath& path)
    : peer_(std::move(peer)), path_(path) {}

std::shared_ptr<VBAddInMenu> RemoteApplication::AddInMenu() {
  auto reply = peer_->ProxyAt<VBExtApplicationProxy>(path_).AddInMenu();
  RemotePeer::Await(reply);
  return RemotePeer::Refer<RemoteAddInMenu>(peer_, reply.value());
}

}  // namespace tarvix
