/*
 * Creates add-in objects for bus clients and destroys them on release or when their owner drops
 * off the bus. One map owns the objects by path and another lists the paths each owner holds; both
 * change together, and an owner is watched for as long as it has an entry in the second.
 * CreateInstance fills both, while Forget and ReleaseAllOf empty them. Register must succeed
 * before clients can reach the factory.
 */
#include "TVXClassFactory.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>

#include "AddInErrors.h"
#include "AddInLimits.h"
#include "ClassFactoryAdaptor.h"
#include "TVXClassObject.h"

namespace tarvix {

TVXClassFactory::TVXClassFactory(const QDBusConnection& connection, BuilderWindow& builder)
    : connection_(connection), builder_(builder), owners_(new QDBusServiceWatcher(this)) {
  new ClassFactoryAdaptor(this);
  owners_->setConnection(connection_);
  owners_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  connect(owners_, &QDBusServiceWatcher::serviceUnregistered, this, &TVXClassFactory::ReleaseAllOf);
}

TVXClassFactory::~TVXClassFactory() {
  connection_.unregisterObject(QLatin1String(kPath));
}

bool TVXClassFactory::Register() {
  return connection_.registerObject(QLatin1String(kPath), this, QDBusConnection::ExportAdaptors);
}

QDBusObjectPath TVXClassFactory::CreateInstance() {
  // The caller's bus name serves as the owner, so this works only while a D-Bus call is being
  // handled.
  const QString owner = message().service();
  const auto held = pathsByOwner_.find(owner);
  if (held == pathsByOwner_.end()) {
    owners_->addWatchedService(owner);
    // The owner may have left before the watch began; then nobody could ever release the object.
    if (!connection_.interface()->isServiceRegistered(owner).value()) {
      owners_->removeWatchedService(owner);
      sendErrorReply(QDBusError::ServiceUnknown,
                     QStringLiteral("The connection that asked for the add-in object is gone."));
      return {};
    }
  } else if (held->second.size() >= AddInLimits::ObjectsPerClient()) {
    sendErrorReply(QLatin1String(kTooManyObjectsError),
                   QStringLiteral("A development environment may hold at most %1 add-in objects "
                                  "at once; release one first.")
                       .arg(AddInLimits::ObjectsPerClient()));
    return {};
  }

  // The number rises even if registration then fails, so no path is used twice: first
  // ".../TVXClass/1", then ".../TVXClass/2".
  const QString path = QStringLiteral("%1/%2").arg(QLatin1String(kPath)).arg(++lastNumber_);
  auto instance = std::make_unique<TVXClassObject>(connection_, path, owner, builder_);
  if (!instance->Register()) {
    // Only a watch added by this call is undone; an owner with other objects still needs its own.
    if (held == pathsByOwner_.end()) {
      owners_->removeWatchedService(owner);
    }
    sendErrorReply(QDBusError::Failed,
                   QStringLiteral("The add-in could not offer a new object on the bus."));
    return {};
  }
  // Released is emitted from the object's own call queue, so Forget has to wait for the event
  // loop; run directly, it would destroy the object beneath its running code.
  connect(
      instance.get(), &TVXClassObject::Released, this, [this, path] { Forget(path); },
      Qt::QueuedConnection);
  instances_.emplace(path, std::move(instance));
  pathsByOwner_[owner].insert(path);
  emit InstanceCreated();
  return QDBusObjectPath(path);
}

void TVXClassFactory::Release(const QDBusObjectPath& instance) {
  const auto found = instances_.find(instance.path());
  // An object already released but not yet forgotten counts as gone, so a second release gets an
  // error.
  if (found == instances_.end() || found->second->IsReleased()) {
    sendErrorReply(QDBusError::UnknownObject,
                   QStringLiteral("No add-in object is at %1.").arg(instance.path()));
    return;
  }
  TVXClassObject& object = *found->second;
  if (!object.AdmitsCaller(*this)) {
    return;
  }
  if (object.IsBusy()) {
    // The calls that came before are served first, as they would be by a single-threaded server.
    setDelayedReply(true);
    object.QueueRelease(message());
    return;
  }
  Forget(instance.path());
}

void TVXClassFactory::Forget(const QString& path) {
  const auto found = instances_.find(path);
  // A queued Forget can arrive after ReleaseAllOf has already removed the object.
  if (found == instances_.end()) {
    return;
  }
  // Copied first, because the name Owner() refers to may die with the object.
  const QString owner = found->second->Owner();
  instances_.erase(found);
  const auto held = pathsByOwner_.find(owner);
  held->second.erase(path);
  if (held->second.empty()) {
    pathsByOwner_.erase(held);
    owners_->removeWatchedService(owner);
  }
}

void TVXClassFactory::ReleaseAllOf(const QString& owner) {
  const auto held = pathsByOwner_.find(owner);
  if (held == pathsByOwner_.end()) {
    return;
  }
  for (auto path = held->second.rbegin(); path != held->second.rend(); ++path) {
    instances_.erase(*path);
  }
  pathsByOwner_.erase(held);
  owners_->removeWatchedService(owner);
}

}  // namespace tarvix
