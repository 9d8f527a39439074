#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <map>
#include <memory>

class QDBusObjectPath;
class QDBusServiceWatcher;

namespace tarvix {

class HostMenuLine;

/// The items that add-ins put into the host's Add-Ins menu (VBExt.MenuItems). An add-in that
/// leaves the bus takes its items with it.
class HostMenuItems : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  static constexpr char kPath[] = "/VBExt/AddInMenu/MenuItems";

  explicit HostMenuItems(const QDBusConnection& connection);
  ~HostMenuItems() override;

  bool Register();

  /// The item at `path`, or null.
  HostMenuLine* Line(const QString& path) const;

  // VBExt.MenuItems
  QDBusObjectPath Add(const QString& caption);
  void Remove(const QDBusObjectPath& item);

 signals:
  void AddInFailed(const QString& message);
  /// A new item, to be shown at the end of the menu until LineRemoved names it.
  void LineAdded(tarvix::HostMenuLine* line);
  void LineRemoved(const QString& path);

 private:
  void OwnerLeft(const QString& owner);
  void Erase(const QString& path);

  QDBusConnection connection_;
  QDBusServiceWatcher* owners_;
  std::map<QString, std::unique_ptr<HostMenuLine>> lines_;
  int lastLine_ = 0;
};

}  // namespace tarvix
