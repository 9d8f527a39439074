#pragma once

#include <QDBusObjectPath>
#include <memory>

#include "VBApplication.h"

namespace tarvix {

class RemoteCodePane;
class RemotePeer;

/// The host's VBExt.Application object, reached over D-Bus.
class RemoteApplication : public VBApplication {
 public:
  RemoteApplication(std::shared_ptr<const RemotePeer> peer, const QDBusObjectPath& path);

  Async<std::shared_ptr<VBAddInMenu>> AddInMenu() override;
  /// Read with org.freedesktop.DBus.Properties.Get; a value that is not a string fails.
  Async<std::string> Dialect() override;
  /// Read as Dialect is; a value that is not an object path fails. The question goes out at the
  /// call, so that an answer that comes while the caller works on is in when it awaits. A pane at
  /// the path of the last one is the last one's object.
  Async<std::shared_ptr<VBCodePane>> ActiveCodePane() override;

 private:
  std::shared_ptr<const RemotePeer> peer_;
  QDBusObjectPath path_;
  /// The pane of the last answer, which answers still under way may replace.
  std::shared_ptr<std::shared_ptr<RemoteCodePane>> activeCodePane_ =
      std::make_shared<std::shared_ptr<RemoteCodePane>>();
};

}  // namespace tarvix
