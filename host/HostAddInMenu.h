#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusObjectPath;

namespace tarvix {

/// The host's Add-Ins menu as add-ins see it (VBExt.AddInMenu).
class HostAddInMenu : public QObject {
  Q_OBJECT

 public:
  static constexpr char kPath[] = "/VBExt/AddInMenu";

  HostAddInMenu(const QDBusConnection& connection, QObject* parent);
  ~HostAddInMenu() override;

  bool Register();

  // VBExt.AddInMenu
  QDBusObjectPath MenuItems();

 private:
  QDBusConnection connection_;
};

}  // namespace tarvix
