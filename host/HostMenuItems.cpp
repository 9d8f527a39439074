#include "HostMenuItems.h"

#include <QAction>
#include <QDBusObjectPath>
#include <QMenu>

#include "HostMenuItemsAdaptor.h"
#include "HostMenuLine.h"

namespace tarvix {

HostMenuItems::HostMenuItems(const QDBusConnection& connection, QMenu* menu)
    : connection_(connection), menu_(menu) {
  new HostMenuItemsAdaptor(this);
}

HostMenuItems::~HostMenuItems() {
  connection_.unregisterObject(QLatin1String(kPath));
}

bool HostMenuItems::Register() {
  return connection_.registerObject(QLatin1String(kPath), this, QDBusConnection::ExportAdaptors);
}

QDBusObjectPath HostMenuItems::Add(const QString& caption) {
  const QString path = QStringLiteral("/VBExt/MenuLine/%1").arg(++lastLine_);
  auto line = std::make_unique<HostMenuLine>(connection_, path, caption, menu_);
  if (!connection_.registerObject(path, line.get(), QDBusConnection::ExportAdaptors)) {
    sendErrorReply(QDBusError::Failed, QStringLiteral("The menu item could not be offered."));
    return {};
  }
  connect(line.get(), &HostMenuLine::AddInFailed, this, &HostMenuItems::AddInFailed);
  lines_.emplace(path, std::move(line));
  return QDBusObjectPath(path);
}

void HostMenuItems::Remove(const QDBusObjectPath& item) {
  if (lines_.erase(item.path()) == 0) {
    sendErrorReply(QDBusError::UnknownObject,
                   QStringLiteral("The Add-Ins menu has no item %1.").arg(item.path()));
  }
}

}  // namespace tarvix
