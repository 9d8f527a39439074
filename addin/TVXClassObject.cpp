/*
 * Serves one add-in instance over D-Bus. Each bus call runs through Answer, which checks the
 * caller, runs the steps against the wrapped add-in and turns an AutomationError into an error
 * reply. The peer holds a callback to ExportHandler, which puts the add-in's click handler on the
 * bus one level below this object's own path.
 */
#include "TVXClassObject.h"

#include <QDBusError>
#include <QDBusObjectPath>
#include <utility>

#include "AutomationError.h"
#include "RemoteApplication.h"
#include "RemotePeer.h"
#include "TVXClassAdaptor.h"
#include "TVXEventsObject.h"

namespace tarvix {

namespace {

constexpr char kHandlerLeaf[] = "/TVXEvents";

}  // namespace

TVXClassObject::TVXClassObject(const QDBusConnection& connection, QString path,
                               const QString& owner, BuilderWindow& builder)
    : connection_(connection),
      path_(std::move(path)),
      peer_(std::make_shared<RemotePeer>(
          connection, owner,
          [this](const std::shared_ptr<TVXEvents>& handler) { return ExportHandler(handler); })),
      addIn_(builder) {
  // The adaptor is a child of this object, which owns it; ExportAdaptors in Register exposes such
  // children.
  new TVXClassAdaptor(this);
}

TVXClassObject::~TVXClassObject() {
  // The whole tree goes, because ExportHandler registers the handler separately at a path below
  // this one.
  connection_.unregisterObject(path_, QDBusConnection::UnregisterTree);
}

bool TVXClassObject::Register() {
  return connection_.registerObject(path_, this, QDBusConnection::ExportAdaptors);
}

const QString& TVXClassObject::Owner() const {
  return peer_->Name();
}

bool TVXClassObject::AdmitsCaller(const QDBusContext& context) const {
  return peer_->AdmitsCaller(context);
}

template <class Steps>
void TVXClassObject::Answer(Steps steps) {
  if (!peer_->AdmitsCaller(*this)) {
    return;
  }
  try {
    steps();
  } catch (const AutomationError& error) {
    sendErrorReply(QString::fromStdString(error.Name()), QString::fromUtf8(error.what()));
  }
}

void TVXClassObject::ConnectAddIn(const QDBusObjectPath& VBInstance) {
  Answer([&] { addIn_.ConnectAddIn(RemotePeer::Refer<RemoteApplication>(peer_, VBInstance)); });
}

void TVXClassObject::DisconnectAddIn(short Mode) {
  Answer([&] { addIn_.DisconnectAddIn(Mode); });
}

QDBusObjectPath TVXClassObject::ExportHandler(const std::shared_ptr<TVXEvents>& handler) {
  // The handler goes on the bus when ConnectAddIn first creates it, and stays there with us.
  if (!events_) {
    auto* events = new TVXEventsObject(handler, peer_, this);
    if (!connection_.registerObject(path_ + QLatin1String(kHandlerLeaf), events,
                                    QDBusConnection::ExportAdaptors)) {
      // events_ is still null at this point, so a later call tries the export again.
      delete events;
      throw AutomationError(QDBusError::errorString(QDBusError::Failed).toStdString(),
                            "The add-in could not offer its click handler on the bus.");
    }
    events_ = events;
  }
  // The pointers are compared: the handler exported before gets the same path again, and a
  // different one is refused, since the leaf has room for one.
  if (events_->Events() != handler) {
    throw AutomationError(QDBusError::errorString(QDBusError::InvalidArgs).toStdString(),
                          "Only the add-in's own click handler can be connected.");
  }
  return QDBusObjectPath(path_ + QLatin1String(kHandlerLeaf));
}

}  // namespace tarvix
