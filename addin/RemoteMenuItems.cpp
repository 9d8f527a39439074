#include "RemoteMenuItems.h"

#include <utility>

#include "RemoteMenuLine.h"
#include "RemotePeer.h"
#include "VBExtMenuItemsProxy.h"

namespace tarvix {

RemoteMenuItems::RemoteMenuItems(std::shared_ptr<const RemotePeer> peer,
                                 const QDBusObjectPath& path)
    : peer_(std::move(peer)), proxy_(peer_->MakeProxy<VBExtMenuItemsProxy>(path)) {}

RemoteMenuItems::~RemoteMenuItems() = default;

std::shared_ptr<VBMenuLine> RemoteMenuItems::Add(const std::string& caption) {
  auto reply = proxy_->Add(QString::fromStdString(caption));
  RemotePeer::Await(reply);
  return RemotePeer::Refer<RemoteMenuLine>(peer_, reply.value());
}

void RemoteMenuItems::Remove(const std::shared_ptr<VBMenuLine>& item) {
  auto reply = proxy_->Remove(RemoteMenuLine::PathOf(item));
  RemotePeer::Await(reply);
}

}  // namespace tarvix
