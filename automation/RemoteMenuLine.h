#pragma once

#include <QDBusObjectPath>
#include <memory>

#include "VBMenuLine.h"

namespace tarvix {

class RemotePeer;

/// The host's VBExt.MenuLine object, reached over D-Bus.
class RemoteMenuLine : public VBMenuLine {
 public:
  RemoteMenuLine(std::shared_ptr<const RemotePeer> peer, const QDBusObjectPath& path);

  /// The object path by which the host knows `line`; "/" for an empty reference.
  static QDBusObjectPath PathOf(const std::shared_ptr<VBMenuLine>& line);

  Async<std::int32_t> ConnectEvents(std::shared_ptr<TVXEvents> handler) override;
  Async<> DisconnectEvents(std::int32_t connectionId) override;

 private:
  std::shared_ptr<const RemotePeer> peer_;
  QDBusObjectPath path_;
};

}  // namespace tarvix
