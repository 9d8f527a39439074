#include "HostApplication.h"

#include <QDBusObjectPath>
#include <utility>

#include "HostAddInMenu.h"
#include "HostApplicationAdaptor.h"
#include "HostMenuItems.h"

namespace tarvix {

HostApplication::HostApplication(const QDBusConnection& connection, QString dialect)
    : connection_(connection), dialect_(std::move(dialect)), items_(new HostMenuItems(connection)) {
  items_->setParent(this);
  new HostApplicationAdaptor(this);
  connect(items_, &HostMenuItems::AddInFailed, this, &HostApplication::AddInFailed);
  auto* menu = new HostAddInMenu(connection_, this);
  serving_ =
      items_->Register() && menu->Register() &&
      connection_.registerObject(QLatin1String(kPath), this, QDBusConnection::ExportAdaptors);
}

HostApplication::~HostApplication() {
  connection_.unregisterObject(QLatin1String(kPath));
}

QDBusObjectPath HostApplication::AddInMenu() {
  return QDBusObjectPath(QLatin1String(HostAddInMenu::kPath));
}

}  // namespace tarvix
