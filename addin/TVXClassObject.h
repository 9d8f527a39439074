#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <memory>

#include "ProcessHold.h"
#include "TVXClass.h"

class QDBusObjectPath;

namespace tarvix {

class BuilderWindow;
class RemotePeer;
class TVXEvents;
class TVXEventsObject;

/// A TVXClass object on the bus, at "/TarvixTool/TVXClass/<n>", owned by the connection that
/// created it. While it exists, the process keeps running.
class TVXClassObject : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  TVXClassObject(const QDBusConnection& connection, QString path, const QString& owner,
                 BuilderWindow& builder);
  ~TVXClassObject() override;

  /// Puts the object on the bus; false when its path is taken.
  bool Register();

  const QString& Path() const { return path_; }
  const QString& Owner() const;

  /// Whether the call in `context` comes from the owner; if not, it is refused.
  bool AdmitsCaller(const QDBusContext& context) const;

  // TarvixTool._TVXClass
  void ConnectAddIn(const QDBusObjectPath& VBInstance);
  void DisconnectAddIn(short Mode);

 private:
  QDBusObjectPath ExportHandler(const std::shared_ptr<TVXEvents>& handler);

  /// Runs the steps of one call; a failing step becomes the call's error reply.
  template <class Steps>
  void Answer(Steps steps);

  QDBusConnection connection_;
  QString path_;
  std::shared_ptr<const RemotePeer> peer_;
  TVXEventsObject* events_ = nullptr;
  TVXClass addIn_;
  ProcessHold keepsProcessAlive_;
};

}  // namespace tarvix
