#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <deque>
#include <exception>
#include <functional>
#include <optional>

#include "Async.h"

namespace tarvix {

/// The calls on one object on the bus, served one after another in the order they arrive: while
/// one call's steps wait, the next calls wait for it, and the thread goes on serving others.
/// Each call is answered when its steps end: with an empty reply, with the name and sentence of
/// the CallError that ended them, or as Failed with the text of any other exception.
class CallQueue : public QObject {
  Q_OBJECT

 public:
  /// Replies go out on `connection`; the calls left when the queue goes are answered with
  /// UnknownObject and `goneMessage`.
  CallQueue(const QDBusConnection& connection, QString goneMessage);
  /// Answers the call under way and those waiting, whose steps are abandoned.
  ~CallQueue() override;

  /// Serves `call`, whose reply its object has delayed, by running `steps` in its turn.
  void Push(const QDBusMessage& call, Async<> steps);

  /// Answers `call` with an empty reply in its turn, then serves no more calls and runs
  /// `closed`, which may destroy the queue.
  void PushClose(const QDBusMessage& call, std::function<void()> closed);

  /// Whether a call is being served or waits.
  bool IsBusy() const { return serving_ || !waiting_.empty(); }

  /// Whether the closing call has been answered.
  bool IsClosed() const { return closed_; }

 private:
  struct Call {
    QDBusMessage message;
    std::optional<Async<>> steps;  // none for the closing call
    std::function<void()> closed;
  };

  void ServeNext();
  void Answer(std::exception_ptr failure);

  QDBusConnection connection_;
  QString goneMessage_;
  std::deque<Call> waiting_;
  std::optional<Async<>> current_;
  QDBusMessage currentCall_;
  bool serving_ = false;
  bool closed_ = false;
};

}  // namespace tarvix
