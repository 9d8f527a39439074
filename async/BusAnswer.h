#pragma once

#include <QDBusPendingCall>
#include <QPointer>
#include <coroutine>
#include <string>

namespace tarvix {

class BusAnswerWaiter;

/// `co_await BusAnswer(call, ms, late)` waits for the peer's answer to `call` while the thread
/// goes on serving others, at most `ms` milliseconds by a precise timer. A failure throws
/// CallError with the peer's own error where it sent one; an answer that does not come in time,
/// by our limit or the bus library's, throws the error NoReply with the sentence `late`.
/// The answer itself stays in `call` (or the QDBusPendingReply it came from), for the awaiter to
/// read once the wait is over.
class BusAnswer {
 public:
  BusAnswer(const QDBusPendingCall& call, int timeoutMs, std::string late);
  ~BusAnswer();
  /// The compiler may move the awaited value into the coroutine, always before it waits.
  BusAnswer(BusAnswer&& other) noexcept;
  BusAnswer& operator=(BusAnswer&&) = delete;

  bool await_ready() const;
  void await_suspend(std::coroutine_handle<> waiting);
  /// Requires the answer to be in or the wait to be over.
  void await_resume() const;

 private:
  friend class BusAnswerWaiter;

  QDBusPendingCall call_;
  int timeoutMs_;
  std::string late_;
  bool timedOut_ = false;
  QPointer<BusAnswerWaiter> waiter_;
};

}  // namespace tarvix
