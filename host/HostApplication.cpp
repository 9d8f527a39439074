/*
 * Builds the menu objects and, given a code window, the code pane, and puts them on the same
 * connection, where add-ins reach them through the paths returned here.
 */
#include "HostApplication.h"

#include <QDBusObjectPath>
#include <utility>

#include "HostAddInMenu.h"
#include "HostApplicationAdaptor.h"
#include "HostCodePane.h"
#include "HostMenuItems.h"

namespace tarvix {

HostApplication::HostApplication(const QDBusConnection& connection, QString dialect,
                                 HostCodeWindow* codeWindow)
    : connection_(connection), dialect_(std::move(dialect)), items_(new HostMenuItems(connection)) {
  items_->setParent(this);
  new HostApplicationAdaptor(this);
  connect(items_, &HostMenuItems::AddInFailed, this, &HostApplication::AddInFailed);
  auto* menu = new HostAddInMenu(connection_, this);
  if (codeWindow) {
    codePane_ = new HostCodePane(connection_, *codeWindow, this);
  }
  // The application object is registered last, so an add-in that finds it can already follow the
  // paths it gives out. The first failure skips the rest and leaves serving_ false.
  serving_ =
      items_->Register() && menu->Register() && (!codePane_ || codePane_->Register()) &&
      connection_.registerObject(QLatin1String(kPath), this, QDBusConnection::ExportAdaptors);
}

HostApplication::~HostApplication() {
  connection_.unregisterObject(QLatin1String(kPath));
}

QDBusObjectPath HostApplication::ActiveCodePane() const {
  // D-Bus has no empty object path, so "/" stands for no pane.
  return QDBusObjectPath(codePane_ ? QLatin1String(HostCodePane::kPath) : QLatin1String("/"));
}

QDBusObjectPath HostApplication::AddInMenu() {
  return QDBusObjectPath(QLatin1String(HostAddInMenu::kPath));
}

}  // namespace tarvix
