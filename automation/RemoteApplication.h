#pragma once

#include <QDBusObjectPath>
#include <memory>

#include "VBApplication.h"

namespace tarvix {

class RemotePeer;

/// The host's VBExt.Application object, reached over D-Bus.
class RemoteApplication : public VBApplication {
 public:
  RemoteApplication(std::shared_ptr<const RemotePeer> peer, const QDBusObjectPath& path);

  Async<std::shared_ptr<VBAddInMenu>> AddInMenu() override;
  /// Read with org.freedesktop.DBus.Properties.Get; a value that is not a string fails.
  Async<std::string> Dialect() override;
  /// Read as Dialect is; a value that is not an object path fails.
  Async<std::shared_ptr<VBCodePane>> ActiveCodePane() override;

 private:
  std::shared_ptr<const RemotePeer> peer_;
  QDBusObjectPath path_;
};

}  // namespace tarvix
