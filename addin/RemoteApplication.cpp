#include "RemoteApplication.h"

#include <utility>

#include "RemoteAddInMenu.h"
#include "RemotePeer.h"
#include "VBExtApplicationProxy.h"

namespace tarvix {

RemoteApplication::RemoteApplication(std::shared_ptr<const RemotePeer> peer,
                                     const QDBusObjectPath& path)
    : peer_(std::move(peer)), proxy_(peer_->MakeProxy<VBExtApplicationProxy>(path)) {}

RemoteApplication::~RemoteApplication() = default;

std::shared_ptr<VBAddInMenu> RemoteApplication::AddInMenu() {
  auto reply = proxy_->AddInMenu();
  RemotePeer::Await(reply);
  return RemotePeer::Refer<RemoteAddInMenu>(peer_, reply.value());
}

}  // namespace tarvix
