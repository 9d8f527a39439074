#pragma once

#include <QDBusConnection>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

namespace tarvix {

class HostedAddIn;

/// The host's add-ins, by programmatic identifier, kept in step with VB.INI: the user's switches
/// write "1" or "0" there once the add-in has answered, and the host's start connects every "1".
class HostedAddIns : public QObject {
  Q_OBJECT

 public:
  HostedAddIns(const QDBusConnection& connection, QObject* parent);

  /// The keys of VB.INI's section, whether connected or not.
  static QStringList Listed();
  /// The add-ins connected now.
  QStringList Connected() const;

  /// Connects the add-ins whose value in VB.INI is "1".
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
