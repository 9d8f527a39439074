/*
 * Serves a D-Bus object whose one call answers with the fixed path of the menu items object.
 */
#include "HostAddInMenu.h"

#include <QDBusObjectPath>

#include "HostAddInMenuAdaptor.h"
#include "HostMenuItems.h"

namespace tarvix {

HostAddInMenu::HostAddInMenu(const QDBusConnection& connection, QObject* parent)
    : QObject(parent), connection_(connection) {
  // Becomes a child of this object, which deletes it; ExportAdaptors in Register exports it.
  new HostAddInMenuAdaptor(this);
}

HostAddInMenu::~HostAddInMenu() {
  connection_.unregisterObject(QLatin1String(kPath));
}

bool HostAddInMenu::Register() {
  return connection_.registerObject(QLatin1String(kPath), this, QDBusConnection::ExportAdaptors);
}

QDBusObjectPath HostAddInMenu::MenuItems() {
  return QDBusObjectPath(QLatin1String(HostMenuItems::kPath));
}

}  // namespace tarvix
