#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusObjectPath;
class QMenu;

namespace tarvix {

class HostMenuItems;

/// The host's application object (VBExt.Application), with the menu objects below it, on the
/// connection through which the host connects its add-ins.
class HostApplication : public QObject {
  Q_OBJECT

 public:
  static constexpr char kPath[] = "/VBExt/Application";

  HostApplication(const QDBusConnection& connection, QMenu* addInMenu);
  ~HostApplication() override;

  /// False when the objects could not be put on the bus.
  bool IsServing() const { return serving_; }

  // VBExt.Application
  QDBusObjectPath AddInMenu();

 signals:
  void AddInFailed(const QString& message);

 private:
  QDBusConnection connection_;
  HostMenuItems* items_;
  bool serving_ = false;
};

}  // namespace tarvix
