#pragma once

#include <QDBusObjectPath>
#include <memory>

#include "VBCodePane.h"

namespace tarvix {

class RemotePeer;

/// The host's VBExt.CodePane object, reached over D-Bus.
class RemoteCodePane : public VBCodePane {
 public:
  RemoteCodePane(std::shared_ptr<const RemotePeer> peer, const QDBusObjectPath& path);

  const QDBusObjectPath& Path() const { return path_; }

  /// The question goes out at the call, as ActiveCodePane's does.
  Async<VBSelection> GetSelection() override;
  /// Read with org.freedesktop.DBus.Properties.Get; a value that is not an object path fails.
  Async<std::shared_ptr<VBCodeModule>> CodeModule() override;

 private:
  std::shared_ptr<const RemotePeer> peer_;
  QDBusObjectPath path_;
};

}  // namespace tarvix
