#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>

#include "Async.h"
#include "CallQueue.h"
#include "OwnedBusObject.h"
#include "ProcessHold.h"
#include "TVXClass.h"

class QDBusMessage;
class QDBusObjectPath;

namespace tarvix {

class BuilderWindow;
class TVXEvents;
class TVXEventsObject;

/// A TVXClass object on the bus, at "/TarvixTool/TVXClass/<n>", owned by the connection that
/// created it. While it exists, the process keeps running.
///
/// Its calls are served one after another in the order they arrive (CallQueue); while one waits
/// for the host, the next ones wait for it, and the rest of the add-in goes on serving.
class TVXClassObject : public OwnedBusObject {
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

  /// Whether calls are being served or wait.
  bool IsBusy() const { return calls_.IsBusy(); }

  /// Whether the owner's release has been answered, so that the object is as good as gone.
  bool IsReleased() const { return calls_.IsClosed(); }

  /// Answers `release` in its turn, after the calls that came before it, then emits Released.
  void QueueRelease(const QDBusMessage& release);

  // TarvixTool._TVXClass
  void ConnectAddIn(const QDBusObjectPath& VBInstance);
  void DisconnectAddIn(short Mode);

 signals:
  /// The owner's release has been answered; the object is to go.
  void Released();

 protected:
  QString InterfaceName() const override;
  QStringList ChildNodes() const override;

 private:
  QDBusObjectPath ExportHandler(const std::shared_ptr<TVXEvents>& handler);
  void Queue(Async<> steps);

  QDBusConnection connection_;
  QString path_;
  TVXEventsObject* events_ = nullptr;
  TVXClass addIn_;
  ProcessHold keepsProcessAlive_;
  // Last, so that it goes first: the steps under way and those waiting use addIn_.
  CallQueue calls_;
};

}  // namespace tarvix
