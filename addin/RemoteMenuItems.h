#pragma once

#include <memory>

#include "VBMenuItems.h"

class QDBusObjectPath;
class VBExtMenuItemsProxy;

namespace tarvix {

class RemotePeer;

/// The host's VBExt.MenuItems object, reached over D-Bus.
class RemoteMenuItems : public VBMenuItems {
 public:
  RemoteMenuItems(std::shared_ptr<const RemotePeer> peer, const QDBusObjectPath& path);
  ~RemoteMenuItems() override;

  std::shared_ptr<VBMenuLine> Add(const std::string& caption) override;
  void Remove(const std::shared_ptr<VBMenuLine>& item) override;

 private:
  std::shared_ptr<const RemotePeer> peer_;
  std::unique_ptr<VBExtMenuItemsProxy> proxy_;
};

}  // namespace tarvix
