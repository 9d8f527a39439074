/*
 * Serves the Add-Ins menu's item collection on the bus and owns every item in it. Add gives each
 * new line its own object path, registers it there, keeps it in lines_ under that path and
 * announces it; Remove, or the owning add-in leaving the bus, ends in Erase. The caller's unique
 * bus name ties a line to its add-in.
 */
#include "HostMenuItems.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QStringList>

#include "HostMenuItemsAdaptor.h"
#include "HostMenuLine.h"

namespace tarvix {

HostMenuItems::HostMenuItems(const QDBusConnection& connection)
    : connection_(connection),
      owners_(new QDBusServiceWatcher(QString(), connection,
                                      QDBusServiceWatcher::WatchForUnregistration, this)) {
  // The adaptor is a child of this object and is what ExportAdaptors publishes, so it has to exist
  // before Register.
  new HostMenuItemsAdaptor(this);
  connect(owners_, &QDBusServiceWatcher::serviceUnregistered, this, &HostMenuItems::OwnerLeft);
}

HostMenuItems::~HostMenuItems() {
  connection_.unregisterObject(QLatin1String(kPath));
}

bool HostMenuItems::Register() {
  return connection_.registerObject(QLatin1String(kPath), this, QDBusConnection::ExportAdaptors);
}

HostMenuLine* HostMenuItems::Line(const QString& path) const {
  const auto line = lines_.find(path);
  return line == lines_.end() ? nullptr : line->second.get();
}

QDBusObjectPath HostMenuItems::Add(const QString& caption) {
  const QString path = QStringLiteral("/VBExt/MenuLine/%1").arg(++lastLine_);
  // message() is valid only while a bus call is being handled, so Add cannot be called directly
  // from within the host.
  const QString owner = message().service();
  auto line = std::make_unique<HostMenuLine>(connection_, path, caption, owner);
  if (!connection_.registerObject(path, line.get(), QDBusConnection::ExportAdaptors)) {
    // Once an error reply is sent, Qt ignores the returned path.
    sendErrorReply(QDBusError::Failed, QStringLiteral("The menu item could not be offered."));
    return {};
  }
  connect(line.get(), &HostMenuLine::AddInFailed, this, &HostMenuItems::AddInFailed);
  if (!owners_->watchedServices().contains(owner)) {
    owners_->addWatchedService(owner);
  }
  HostMenuLine* added = lines_.emplace(path, std::move(line)).first->second.get();
  emit LineAdded(added);
  return QDBusObjectPath(path);
}

void HostMenuItems::Remove(const QDBusObjectPath& item) {
  if (!Line(item.path())) {
    sendErrorReply(QDBusError::UnknownObject,
                   QStringLiteral("The Add-Ins menu has no item %1.").arg(item.path()));
    return;
  }
  Erase(item.path());
}

void HostMenuItems::OwnerLeft(const QString& owner) {
  owners_->removeWatchedService(owner);
  // The paths are collected first because Erase changes the map that the loop walks.
  QStringList gone;
  for (const auto& [path, line] : lines_) {
    if (line->Owner() == owner) {
      gone.append(path);
    }
  }
  for (const QString& path : gone) {
    Erase(path);
  }
}

void HostMenuItems::Erase(const QString& path) {
  // Announced before erasing, so that a listener can still find the line by its path.
  emit LineRemoved(path);
  lines_.erase(path);
}

}  // namespace tarvix
