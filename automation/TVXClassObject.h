#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <deque>
#include <memory>
#include <optional>

#include "Async.h"
#include "OwnedBusObject.h"
#include "ProcessHold.h"
#include "TVXClass.h"

class QDBusObjectPath;

namespace tarvix {

class BuilderWindow;
class TVXEvents;
class TVXEventsObject;

/// A TVXClass object on the bus, at "/TarvixTool/TVXClass/<n>", owned by the connection that
/// created it. While it exists, the process keeps running.
///
/// Its calls are served one after another in the order they arrive; while one waits for the
/// host, the next ones wait for it, and the rest of the add-in goes on serving.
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
  bool IsBusy() const { return serving_ || !queue_.empty(); }

  /// Whether the owner's release has been answered, so that the object is as good as gone.
  bool IsReleased() const { return released_; }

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
  struct QueuedCall {
    QDBusMessage message;
    std::optional<Async<>> steps;  // none for the owner's release
  };

  QDBusObjectPath ExportHandler(const std::shared_ptr<TVXEvents>& handler);
  void Queue(Async<> steps);
  void ServeNext();
  void Answer(std::exception_ptr failure);

  QDBusConnection connection_;
  QString path_;
  TVXEventsObject* events_ = nullptr;
  TVXClass addIn_;
  std::deque<QueuedCall> queue_;
  std::optional<Async<>> current_;
  QDBusMessage currentCall_;
  bool serving_ = false;
  bool released_ = false;
  ProcessHold keepsProcessAlive_;
};

}  // namespace tarvix
