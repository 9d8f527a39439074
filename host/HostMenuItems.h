#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <map>
#include <memory>

class QDBusObjectPath;
class QMenu;

namespace tarvix {

class HostMenuLine;

/// The items that add-ins put into the host's Add-Ins menu (VBExt.MenuItems).
class HostMenuItems : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  static constexpr char kPath[] = "/VBExt/AddInMenu/MenuItems";

  HostMenuItems(const QDBusConnection& connection, QMenu* menu);
  ~HostMenuItems() override;

  bool Register();

  // VBExt.MenuItems
  QDBusObjectPath Add(const QString& caption);
  void Remove(const QDBusObjectPath& item);

 signals:
  void AddInFailed(const QString& message);

 private:
  QDBusConnection connection_;
  QMenu* menu_;
  std::map<QString, std::unique_ptr<HostMenuLine>> lines_;
  int lastLine_ = 0;
};

}  // namespace tarvix
