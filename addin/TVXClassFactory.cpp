/*
 * Creates add-in objects on request, each at its own bus path and tied to the connection that
 * asked, and destroys them on release or when that connection leaves the bus. The bus watcher and
 * `instances_` move together: a connection is watched while it owns at least one object.
 */
#include "TVXClassFactory.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <algorithm>

#include "ClassFactoryAdaptor.h"
#include "TVXClassObject.h"

namespace tarvix {

TVXClassFactory::TVXClassFactory(const QDBusConnection& connection, BuilderWindow& builder)
    : connection_(connection), builder_(builder), owners_(new QDBusServiceWatcher(this)) {
  // Owned by this object through Qt's parent link; it has to exist for the ExportAdaptors
  // registration to offer anything.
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

bool TVXClassFactory::Owns(const QString& owner) const {
  return std::any_of(instances_.begin(), instances_.end(),
                     [&](const auto& entry) { return entry.second->Owner() == owner; });
}

QDBusObjectPath TVXClassFactory::CreateInstance() {
  const QString owner = message().service();
  // An owner that already has objects is already watched. A new one is watched first and checked
  // second, so that a departure between the two steps is not missed.
  if (!Owns(owner)) {
    owners_->addWatchedService(owner);
    // The owner may have left before the watch began; then nobody could ever release the object.
    if (!connection_.interface()->isServiceRegistered(owner).value()) {
      owners_->removeWatchedService(owner);
      sendErrorReply(QDBusError::ServiceUnknown,
                     QStringLiteral("The connection that asked for the add-in object is gone."));
      return {};
    }
  }

  // The first path ends in `/1`. A number is used up even if registration fails, so a stale path
  // does not come to name a newer object.
  const QString path = QStringLiteral("%1/%2").arg(QLatin1String(kPath)).arg(++lastNumber_);
  auto instance = std::make_unique<TVXClassObject>(connection_, path, owner, builder_);
  if (!instance->Register()) {
    // The watch stays if the owner still holds earlier objects.
    if (!Owns(owner)) {
      owners_->removeWatchedService(owner);
    }
    sendErrorReply(QDBusError::Failed,
                   QStringLiteral("The add-in could not offer a new object on the bus."));
    return {};
  }
  instances_.emplace(path, std::move(instance));
  // Emitted after the insertion, so InstanceCount already includes the new object.
  emit InstanceCreated();
  return QDBusObjectPath(path);
}

void TVXClassFactory::Release(const QDBusObjectPath& instance) {
  const auto found = instances_.find(instance.path());
  if (found == instances_.end()) {
    sendErrorReply(QDBusError::UnknownObject,
                   QStringLiteral("No add-in object is at %1.").arg(instance.path()));
    return;
  }
  if (!found->second->AdmitsCaller(*this)) {
    return;
  }
  // Read before the erase, which destroys the object.
  const QString owner = found->second->Owner();
  instances_.erase(found);
  // Only the owner's last object ends the watch.
  if (!Owns(owner)) {
    owners_->removeWatchedService(owner);
  }
}

// Runs when a watched connection leaves the bus; the objects of other owners stay.
void TVXClassFactory::ReleaseAllOf(const QString& owner) {
  std::erase_if(instances_, [&](const auto& entry) { return entry.second->Owner() == owner; });
  owners_->removeWatchedService(owner);
}

}  // namespace tarvix
