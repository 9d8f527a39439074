/*
 * Declares the host's Add-Ins menu as a local object that shares its peer and owns a proxy.
 */
#pragma once

#include <memory>

#include "VBAddInMenu.h"

class QDBusObjectPath;
class VBExtAddInMenuProxy;

namespace tarvix {

class RemotePeer;

/// The host's VBExt.AddInMenu object, reached over D-Bus.
class RemoteAddInMenu : public VBAddInMenu {
 public:
  RemoteAddInMenu(std::shared_ptr<const RemotePeer> peer, const QDBusObjectPath& path);
  // Only declared, because deleting `proxy_` needs the proxy's complete type.
  ~RemoteAddInMenu() override;

  std::shared_ptr<VBMenuItems> MenuItems() override;

 private:
  std::shared_ptr<const RemotePeer> peer_;
  std::unique_ptr<VBExtAddInMenuProxy> proxy_;
};

}  // namespace tarvix
