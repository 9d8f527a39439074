/*
 * Declares the add-in's side of the host's menu collection, which creates and removes menu lines.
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

  Async<std::shared_ptr<VBMenuLine>> Add(std::string caption) override;
  // Takes the interface type, but only a RemoteMenuLine carries a path the host can recognise.
  Async<> Remove(std::shared_ptr<VBMenuLine> item) override;

 private:
  std::shared_ptr<const RemotePeer> peer_;
  QDBusObjectPath path_;
};

}  // namespace tarvix
