#include "TVXClassObject.h"

#include <QDBusError>
#include <QDBusObjectPath>
#include <utility>

#include "CallError.h"
#include "RemoteApplication.h"
#include "RemotePeer.h"
#include "TVXClassAdaptor.h"
#include "TVXEventsObject.h"

namespace tarvix {

namespace {

constexpr char kInterface[] = "TarvixTool._TVXClass";
constexpr char kHandlerNode[] = "TVXEvents";

}  // namespace

TVXClassObject::TVXClassObject(const QDBusConnection& connection, QString path,
                               const QString& owner, BuilderWindow& builder)
    : OwnedBusObject(
          std::make_shared<RemotePeer>(
              connection, owner,
              [this](const std::shared_ptr<TVXEvents>& handler) { return ExportHandler(handler); }),
          nullptr),
      connection_(connection),
      path_(std::move(path)),
      addIn_(builder),
      calls_(connection_, QStringLiteral("No add-in object is at %1.").arg(path_)) {
  new TVXClassAdaptor(this);
}

TVXClassObject::~TVXClassObject() {
  connection_.unregisterObject(path_, QDBusConnection::UnregisterTree);
  // Qt goes on watching a registered object for its end even after unregisterObject, and then
  // searches all the objects it serves: with thousands of them, letting a client's objects go
  // would take quadratic time. Both of ours are off the bus already, so the watch has no work.
  disconnect(this, &QObject::destroyed, nullptr, nullptr);
  if (events_) {
    disconnect(events_, &QObject::destroyed, nullptr, nullptr);
  }
}

bool TVXClassObject::Register() {
  return connection_.registerObject(path_, this, QDBusConnection::ExportAdaptors);
}

const QString& TVXClassObject::Owner() const {
  return Peer()->Name();
}

bool TVXClassObject::AdmitsCaller(const QDBusContext& context) const {
  return Peer()->AdmitsCaller(context);
}

QString TVXClassObject::InterfaceName() const {
  return QLatin1String(kInterface);
}

QStringList TVXClassObject::ChildNodes() const {
  return events_ ? QStringList{QLatin1String(kHandlerNode)} : QStringList{};
}

void TVXClassObject::ConnectAddIn(const QDBusObjectPath& VBInstance) {
  if (OwnedBusObject::AdmitsCaller()) {
    Queue(addIn_.ConnectAddIn(RemotePeer::Refer<RemoteApplication>(Peer(), VBInstance)));
  }
}

void TVXClassObject::DisconnectAddIn(short Mode) {
  if (OwnedBusObject::AdmitsCaller()) {
    Queue(addIn_.DisconnectAddIn(Mode));
  }
}

void TVXClassObject::Queue(Async<> steps) {
  setDelayedReply(true);
  calls_.Push(message(), std::move(steps));
}

void TVXClassObject::QueueRelease(const QDBusMessage& release) {
  calls_.PushClose(release, [this] { emit Released(); });
}

QDBusObjectPath TVXClassObject::ExportHandler(const std::shared_ptr<TVXEvents>& handler) {
  const QString handlerPath = path_ + QLatin1Char('/') + QLatin1String(kHandlerNode);
  // The handler goes on the bus when ConnectAddIn first creates it, and stays there with us.
  if (!events_) {
    auto* events = new TVXEventsObject(handler, Peer(), this);
    if (!connection_.registerObject(handlerPath, events, QDBusConnection::ExportAdaptors)) {
      delete events;
      throw CallError(QDBusError::errorString(QDBusError::Failed).toStdString(),
                      "The add-in could not offer its click handler on the bus.");
    }
    events_ = events;
  }
  if (events_->Events() != handler) {
    throw CallError(QDBusError::errorString(QDBusError::InvalidArgs).toStdString(),
                    "Only the add-in's own click handler can be connected.");
  }
  return QDBusObjectPath(handlerPath);
}

}  // namespace tarvix
