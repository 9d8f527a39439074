#pragma once

#include <QDBusConnection>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

#include "AddInDescription.h"

namespace tarvix {

class HostedAddIn;

/// The host's add-ins, by programmatic identifier, kept in step with VB.INI: the host's start
/// writes "0" there for each described add-in that VB.INI does not name yet and connects every
/// "1", and the user's switches write "1" or "0" once the add-in has answered.
class HostedAddIns : public QObject {
  Q_OBJECT

 public:
  HostedAddIns(const QDBusConnection& connection, QObject* parent);

  /// Every add-in the managers list, as they show it: the keys of VB.INI's section in the file's
  /// order, whether connected or not, then the described add-ins that VB.INI does not name (when
  /// it could not be written); each with its description's name and comment, and one without a
  /// description (or a name) named by its identifier.
  static QList<AddInDescription> Listed();
  /// The add-ins connected now.
  QStringList Connected() const;

  /// The host's start: writes "0" into VB.INI for each described add-in that it does not name yet
  /// or names with "NotFound", as the add-in's own start does, so that an installed add-in is
  /// listed from the first start on; then connects the add-ins whose value is "1".
  void ConnectSaved();
  /// The user switched `progId` on or off. A switch to the state it is in, or while the add-in has
  /// yet to answer the last one, changes nothing.
  void Switch(const QString& progId, bool on);
  /// The host ends: disconnects and releases every connected add-in, leaving VB.INI as it is, and
  /// emits AllDisconnected, last, when all have answered or given up. An add-in that is being
  /// switched is waited for, and disconnected once a connect has worked.
  void DisconnectAll();

 signals:
  /// The add-in is now connected or not, after a switch that worked or failed.
  void StateChanged(const QString& progId, bool connected);
  /// `message` is the add-in's or the bus's sentence.
  void Failed(const QString& progId, const QString& message);
  void AllDisconnected();

 private:
  HostedAddIn* AddIn(const QString& progId);
  void Settled(HostedAddIn* addIn);
  void Ended(HostedAddIn* addIn);

  QDBusConnection connection_;
  QMap<QString, HostedAddIn*> addIns_;
  QMap<QString, bool> switchedOn_;  // the user's switches that await their add-in's answer
  QSet<HostedAddIn*> ending_;       // while the host ends, the add-ins it waits for
};

}  // namespace tarvix
