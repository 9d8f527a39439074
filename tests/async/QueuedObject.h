#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <functional>
#include <memory>

#include "Async.h"

class QDBusPendingCall;

namespace tarvix {

class CallQueue;

/// An object whose calls a CallQueue serves, each with the steps that the test gives for it.
class QueuedObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.ombrel.tarvix.test.Queued")

 public:
  static constexpr char kGoneMessage[] = "The object has gone.";

  /// Serves the object on `connection`; call `number` runs `steps(number)`.
  QueuedObject(const QDBusConnection& connection, std::function<Async<>(int)> steps);
  ~QueuedObject() override;

  /// Calls Run or Close from `caller`.
  QDBusPendingCall SendRun(const QDBusConnection& caller, int number) const;
  QDBusPendingCall SendClose(const QDBusConnection& caller) const;

  const CallQueue& Queue() const { return *queue_; }
  /// The object goes, as far as its calls can tell.
  void DestroyQueue();

  /// How many calls have come so far.
  int received = 0;
  /// Whether the closing call's callback has run.
  bool closed = false;

 public slots:
  void Run(int number);
  void Close();

 private:
  QDBusConnection connection_;
  std::function<Async<>(int)> steps_;
  std::unique_ptr<CallQueue> queue_;
};

}  // namespace tarvix
