/*
 * Declares the host's menu item collection as a shared peer plus an object path, held by value,
 * which is why the full path type is included here.
 */
#pragma once

#include <QDBusObjectPath>
#include <memory>

#include "VBMenuItems.h"

namespace tarvix {

class RemotePeer;

/// The host's VBExt.MenuItems object, reached over D-Bus.
class RemoteMenuItems : public VBMenuItems {
 public:
  RemoteMenuItems(std::shared_ptr<const RemotePeer> peer, const QDBusObjectPath& path);

  std::shared_ptr<VBMenuLine> Add(const std::string& caption) override;
  void Remove(const std::shared_ptr<VBMenuLine>& item) override;

 private:
  std::shared_ptr<const RemotePeer> peer_;
  QDBusObjectPath path_;
};

}  // namespace tarvix
