#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QMap>
#include <QObject>
#include <QString>

class QAction;
class QDBusObjectPath;
class QMenu;

namespace tarvix {

/// One item of the host's Add-Ins menu (VBExt.MenuLine). Choosing it calls AfterClick on every
/// handler connected to it.
class HostMenuLine : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  /// Shows the item with `caption` at the end of `menu`, until the object goes.
  HostMenuLine(const QDBusConnection& connection, QString path, const QString& caption,
               QMenu* menu);
  ~HostMenuLine() override;

  const QString& Path() const { return path_; }
  QAction* Action() const { return action_; }

  // VBExt.MenuLine
  int ConnectEvents(const QDBusObjectPath& handler);
  void DisconnectEvents(int connectionId);

 signals:
  /// An add-in answered AfterClick with an error; `message` is its sentence.
  void AddInFailed(const QString& message);

 private:
  struct Handler {
    QString service;
    QString path;
  };
  void Click();

  QDBusConnection connection_;
  QString path_;
  QAction* action_;
  QMap<int, Handler> handlers_;
  int lastConnectionId_ = 0;
};

}  // namespace tarvix
