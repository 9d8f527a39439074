/*
 * Declares the host application as a local object that shares its peer, owns a proxy and leads to
 * the Add-Ins menu.
 */
#pragma once

#include <memory>

#include "VBApplication.h"

class QDBusObjectPath;
class VBExtApplicationProxy;

namespace tarvix {

class RemotePeer;

/// The host's VBExt.Application object, reached over D-Bus.
class RemoteApplication : public VBApplication {
 public:
  RemoteApplication(std::shared_ptr<const RemotePeer> peer, const QDBusObjectPath& path);
  // Only declared, because deleting `proxy_` needs the proxy's complete type.
  ~RemoteApplication() override;

  std::shared_ptr<VBAddInMenu> AddInMenu() override;

 private:
  std::shared_ptr<const RemotePeer> peer_;
  std::unique_ptr<VBExtApplicationProxy> proxy_;
};

}  // namespace tarvix
