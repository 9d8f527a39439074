#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

namespace tarvix {

class HostCodeWindow;
class HostCodePane;
class HostMenuItems;

/// The host's application object (VBExt.Application), with the menu objects below it, on the
/// connection through which the host connects its add-ins.
class HostApplication : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Dialect READ Dialect)
  Q_PROPERTY(QDBusObjectPath ActiveCodePane READ ActiveCodePane)

 public:
  static constexpr char kPath[] = "/VBExt/Application";

  /// `dialect` is the Basic that the host's code windows hold: "vb4", "vb6" or "libreoffice".
  /// `codeWindow`, when there is one, is served as the active code pane; it must outlive this.
  HostApplication(const QDBusConnection& connection, QString dialect,
                  HostCodeWindow* codeWindow = nullptr);
  ~HostApplication() override;

  /// False when the objects could not be put on the bus.
  bool IsServing() const { return serving_; }

  /// The Add-Ins menu's items, for the host to show and to click.
  HostMenuItems* Items() const { return items_; }

  // VBExt.Application
  QDBusObjectPath AddInMenu();
  QString Dialect() const { return dialect_; }
  /// The code pane, or "/" for a host without a code window.
  QDBusObjectPath ActiveCodePane() const;

 signals:
  void AddInFailed(const QString& message);

 private:
  QDBusConnection connection_;
  QString dialect_;
  HostMenuItems* items_;
  HostCodePane* codePane_ = nullptr;
  bool serving_ = false;
};

}  // namespace tarvix
