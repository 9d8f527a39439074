#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusObjectPath;

namespace tarvix {

class HostMenuItems;

/// The host's application object (VBExt.Application), with the menu objects below it, on the
/// connection through which the host connects its add-ins.
class HostApplication : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Dialect READ Dialect)

 public:
  static constexpr char kPath[] = "/VBExt/Application";

  /// `dialect` is the Basic that the host's code windows hold: "vb4", "vb6" or "libreoffice".
  HostApplication(const QDBusConnection& connection, QString dialect);
  ~HostApplication() override;

  /// False when the objects could not be put on the bus.
  bool IsServing() const { return serving_; }

  /// The Add-Ins menu's items, for the host to show and to click.
  HostMenuItems* Items() const { return items_; }

  // VBExt.Application
  QDBusObjectPath AddInMenu();
  QString Dialect() const { return dialect_; }

 signals:
  void AddInFailed(const QString& message);

 private:
  QDBusConnection connection_;
  QString dialect_;
  HostMenuItems* items_;
  bool serving_ = false;
};

}  // namespace tarvix
