/*
 * Adds and removes host menu lines by blocking D-Bus calls, translating between local line objects
 * and their object paths.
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

std::shared_ptr<VBMenuLine> RemoteMenuItems::Add(const std::string& caption) {
  auto reply = peer_->ProxyAt<VBExtMenuItemsProxy>(path_).Add(QString::fromStdString(caption));
  // Throws if the host refused, so no line is made from a missing path.
  RemotePeer::Await(reply);
  return RemotePeer::Refer<RemoteMenuLine>(peer_, reply.value());
}

void RemoteMenuItems::Remove(const std::shared_ptr<VBMenuLine>& item) {
  // A null `item` is sent as the empty reference "/".
  auto reply = peer_->ProxyAt<VBExtMenuItemsProxy>(path_).Remove(RemoteMenuLine::PathOf(item));
  RemotePeer::Await(reply);
}

}  // namespace tarvix
