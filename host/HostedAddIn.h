#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <string>

#include "Async.h"
#include "AsyncRuns.h"

class QDBusServiceWatcher;

namespace tarvix {

/// One add-in of the host, known by its programmatic identifier, which is also its bus name.
/// Every call to the add-in is asynchronous and bounded, so the host serves its own objects
/// meanwhile and hears of an add-in that hangs.
class HostedAddIn : public QObject {
  Q_OBJECT

 public:
  /// As long as the add-in waits for the host's answers.
  static constexpr int kCallTimeoutMs = 5000;

  HostedAddIn(const QDBusConnection& connection, QString progId, QObject* parent);

  const QString& ProgId() const { return progId_; }
  /// Connected, and not yet let go: also while it is being disconnected.
  bool IsConnected() const { return state_ == State::On || state_ == State::Disconnecting; }
  /// A connect or a disconnect awaits the add-in's answer.
  bool IsSwitching() const { return state_ == State::Connecting || state_ == State::Disconnecting; }

  /// Creates the add-in's object (the bus starts the add-in if need be) and connects it; only
  /// when it is off.
  void Connect();
  /// Disconnects the add-in and lets its object go; only when it is connected and not being
  /// disconnected already.
  void Disconnect();

 signals:
  void Connected();
  void Disconnected();
  /// A connect ended without connecting, after Failed.
  void NotConnected();
  /// `message` is the add-in's or the bus's sentence.
  void Failed(const QString& message);

 private:
  enum class State { Off, Connecting, On, Disconnecting };

  Async<> Connecting();
  Async<> Disconnecting();
  /// What the user reads of an add-in that did not answer in time.
  std::string Late() const;
  void Release();
  void Left();

  QDBusConnection connection_;
  QString progId_;
  QString server_;    // the unique name that serves our instance
  QString instance_;  // its object path
  State state_ = State::Off;
  QDBusServiceWatcher* serverWatch_ = nullptr;
  /// Last, so that the steps that still wait are abandoned before what they use goes.
  AsyncRuns calls_;
};

}  // namespace tarvix
