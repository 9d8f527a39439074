#pragma once

#include <QDBusObjectPath>
#include <memory>

#include "VBAddInMenu.h"

namespace tarvix {

class RemotePeer;

/// The host's VBExt.AddInMenu object, reached over D-Bus.
class RemoteAddInMenu : public VBAddInMenu {
 public:
  RemoteAddInMenu(std::shared_ptr<const RemotePeer> peer, const QDBusObjectPath& path);

  Async<std::shared_ptr<VBMenuItems>> MenuItems() override;

 private:
  std::shared_ptr<const RemotePeer> peer_;
  QDBusObjectPath path_;
};

}  // namespace tarvix
