#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QMap>
#include <QObject>
#include <QString>

#include "Async.h"
#include "AsyncRuns.h"

class QDBusObjectPath;

namespace tarvix {

/// One item of the host's Add-Ins menu (VBExt.MenuLine). Choosing it calls AfterClick on every
/// handler connected to it. How the item is shown is the host's: a window's menu or LibreOffice's.
class HostMenuLine : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  /// `owner` is the unique name of the add-in that added the item.
  HostMenuLine(const QDBusConnection& connection, QString path, QString caption, QString owner);
  ~HostMenuLine() override;

  const QString& Path() const { return path_; }
  const QString& Caption() const { return caption_; }
  const QString& Owner() const { return owner_; }

  /// The user chose the item: calls AfterClick on every connected handler, without waiting.
  void Click();

  // VBExt.MenuLine
  int ConnectEvents(const QDBusObjectPath& handler);
  void DisconnectEvents(int connectionId);

 signals:
  /// An add-in answered AfterClick with an error; `message` is its sentence.
  void AddInFailed(const QString& message);
  /// An add-in answered AfterClick without an error.
  void ClickAnswered();

 private:
  struct Handler {
    QString service;
    QString path;
  };

  Async<> Clicking(Handler handler);

  QDBusConnection connection_;
  QString path_;
  QString caption_;
  QString owner_;
  QMap<int, Handler> handlers_;
  int lastConnectionId_ = 0;
  /// Last, so that the clicks that still wait are abandoned before what they use goes.
  AsyncRuns clicks_;
};

}  // namespace tarvix
