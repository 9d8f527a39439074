#include "TVXClassObject.h"

#include <QDBusError>
#include <QDBusObjectPath>
#include <QMetaObject>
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
      addIn_(builder) {
  new TVXClassAdaptor(this);
}

TVXClassObject::~TVXClassObject() {
  // The steps under way and those waiting use addIn_, so they go first.
  current_.reset();
  const QString gone = QStringLiteral("No add-in object is at %1.").arg(path_);
  if (serving_ && currentCall_.type() == QDBusMessage::MethodCallMessage) {
    connection_.send(currentCall_.createErrorReply(QDBusError::UnknownObject, gone));
  }
  for (const QueuedCall& call : queue_) {
    connection_.send(call.message.createErrorReply(QDBusError::UnknownObject, gone));
  }
  queue_.clear();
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
  queue_.push_back({message(), std::move(steps)});
  if (!serving_) {
    ServeNext();
  }
}

void TVXClassObject::QueueRelease(const QDBusMessage& release) {
  queue_.push_back({release, std::nullopt});
}

void TVXClassObject::ServeNext() {
  current_.reset();
  serving_ = false;
  if (released_ || queue_.empty()) {
    return;
  }
  QueuedCall next = std::move(queue_.front());
  queue_.pop_front();
  if (!next.steps) {
    connection_.send(next.message.createReply());
    released_ = true;
    emit Released();
    return;
  }
  serving_ = true;
  currentCall_ = next.message;
  current_ = std::move(next.steps);
  current_->Start([this](std::exception_ptr failure) { Answer(failure); });
}

void TVXClassObject::Answer(std::exception_ptr failure) {
  QDBusMessage reply = currentCall_.createReply();
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const CallError& error) {
      reply = currentCall_.createErrorReply(QString::fromStdString(error.Name()),
                                            QString::fromUtf8(error.what()));
    } catch (const std::exception& error) {
      reply = currentCall_.createErrorReply(QDBusError::Failed, QString::fromUtf8(error.what()));
    }
  }
  connection_.send(reply);
  currentCall_ = QDBusMessage();
  // We are inside the last step of the call that just ended; the next one starts afresh.
  QMetaObject::invokeMethod(this, &TVXClassObject::ServeNext, Qt::QueuedConnection);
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
